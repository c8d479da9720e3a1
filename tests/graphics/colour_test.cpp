/*
 * Checks the conversion of 15-bit colour words to the 4-byte entries of a BMP colour table, one
 * word at a time with conv_ss_col and in a run with conv_ss_pal. Both are held to the same list of
 * colours. They differ in the fourth byte, which the first leaves alone and the second sets to 0.
 */
#include "graphics/colour.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Blue is in bits 10 to 14, green in 5 to 9 and red in 0 to 4, each moved up by 3, so full
// strength is 0xF8 and not 0xFF. The word 0x1234 holds 4, 17 and 20, which become 0x20, 0x88 and
// 0xA0.
struct colour_case {
  uint8_t high, low;             // the colour word as stored
  std::array<uint8_t, 4> entry;  // blue, green, red, 0
};

const colour_case kColours[] = {
    {0x7C, 0x00, {0xF8, 0x00, 0x00, 0}},  // blue only
    {0x03, 0xE0, {0x00, 0xF8, 0x00, 0}},  // green only
    {0x00, 0x1F, {0x00, 0x00, 0xF8, 0}},  // red only
    {0x12, 0x34, {0x20, 0x88, 0xA0, 0}}, {0x7F, 0xFF, {0xF8, 0xF8, 0xF8, 0}},
    {0xFF, 0xFF, {0xF8, 0xF8, 0xF8, 0}},  // bit 15 is ignored
    {0x80, 0x00, {0x00, 0x00, 0x00, 0}}, {0x42, 0x10, {0x80, 0x80, 0x80, 0}},
};

TEST(ConvSsCol, ShiftsEachFieldWithoutTouchingTheFourthByte) {
  for (const auto& c : kColours) {
    std::array<uint8_t, 4> out = {0xEE, 0xEE, 0xEE, 0x5A};
    ASSERT_EQ(conv_ss_col(static_cast<uint16_t>(c.high << 8 | c.low), out.data()), RES_OK);
    EXPECT_EQ(out[0], c.entry[0]) << std::hex << int(c.high) << int(c.low);
    EXPECT_EQ(out[1], c.entry[1]) << std::hex << int(c.high) << int(c.low);
    EXPECT_EQ(out[2], c.entry[2]) << std::hex << int(c.high) << int(c.low);
    EXPECT_EQ(out[3], 0x5A);
  }
}

TEST(ConvSsCol, MissingOutputIsRefused) { EXPECT_EQ(conv_ss_col(0x1234, nullptr), RES_BAD_ARG); }

TEST(ConvSsPal, ReadsWordsHighByteFirstAndClearsByteThree) {
  std::vector<uint8_t> words;
  std::vector<uint8_t> expected;
  for (const auto& c : kColours) {
    words.push_back(c.high);
    words.push_back(c.low);
    expected.insert(expected.end(), c.entry.begin(), c.entry.end());
  }
  // Kept to show that the conversion does not alter its input.
  const std::vector<uint8_t> stored = words;
  const uint32_t count = static_cast<uint32_t>(std::size(kColours));
  // The filler is not 0, so the fourth bytes expected as 0 must really have been written.
  std::vector<uint8_t> table(4 * count + 8, 0xCC);  // 8 bytes past the last entry
  ASSERT_EQ(conv_ss_pal(words.data(), table.data(), count), RES_OK);
  EXPECT_EQ(std::vector<uint8_t>(table.begin(), table.begin() + 4 * count), expected);
  EXPECT_EQ(std::vector<uint8_t>(table.begin() + 4 * count, table.end()),
            std::vector<uint8_t>(8, 0xCC));
  EXPECT_EQ(words, stored);
}

// A count of 0 is an error here, not an empty success.
TEST(ConvSsPal, RefusedArgumentsWriteNothing) {
  const uint8_t words[2] = {0x12, 0x34};
  std::vector<uint8_t> table(4, 0xCC);
  EXPECT_EQ(conv_ss_pal(words, table.data(), 0), RES_BAD_ARG);
  EXPECT_EQ(conv_ss_pal(nullptr, table.data(), 1), RES_BAD_ARG);
  EXPECT_EQ(conv_ss_pal(words, nullptr, 1), RES_BAD_ARG);
  EXPECT_EQ(table, std::vector<uint8_t>(4, 0xCC));
}

}  // namespace
