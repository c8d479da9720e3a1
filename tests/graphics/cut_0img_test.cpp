/*
 * Checks cut_0img, which finds the smallest rectangle holding all non-zero entries of a map and
 * packs its rows without gaps at the start of the destination. Source and destination may be the
 * same buffer. Sizes are counted in entries, whose width in bytes follows from the bits argument.
 * Refused calls must leave the map and both sizes untouched.
 */
#include "graphics/cut_0img.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The kept entries are packed at the new width, not the old one. In the 5 x 5 case the values sit
// at row 1, column 2 and row 3, column 1, so rows 1 to 3 and columns 1 to 2 remain, with the empty
// row between them.
struct crop_case {
  const char* what;
  uint32_t columns, rows;
  std::vector<uint16_t> map;
  uint32_t width, height;
  std::vector<uint16_t> kept;  // the first width x height entries afterwards
};

const crop_case kCrops[] = {
    {"middle pair", 4, 3, {0, 0, 0, 0, 0, 5, 6, 0, 0, 0, 0, 0}, 2, 1, {5, 6}},
    {"inner empties stay",
     5,
     5,
     {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0},
     2,
     3,
     {0, 1, 0, 0, 2, 0}},
    {"nothing to cut", 2, 2, {1, 2, 3, 4}, 2, 2, {1, 2, 3, 4}},
    {"top-left corner", 3, 2, {7, 0, 0, 0, 0, 0}, 1, 1, {7}},
    {"bottom-right corner", 3, 2, {0, 0, 0, 0, 0, 9}, 1, 1, {9}},
    {"high byte only", 3, 1, {0, 0x0100, 0}, 1, 1, {0x0100}},
    {"one column", 1, 4, {0, 3, 4, 0}, 1, 2, {3, 4}},
};

TEST(Cut0img, KeepsTheSmallestRectangleInPlaceAndApart) {
  for (const auto& c : kCrops) {
    // In place, only the packed entries are overwritten. The middle pair turns the map into 5, 6,
    // 0, 0, 0, 5, 6 and zeros, so its old copy at index 5 is still there.
    std::vector<uint16_t> same = c.map;
    uint32_t width = 0, height = 0;
    ASSERT_EQ(cut_0img(same.data(), same.data(), &width, &height, c.columns, c.rows, 16), RES_OK)
        << c.what;
    EXPECT_EQ(width, c.width) << c.what;
    EXPECT_EQ(height, c.height) << c.what;
    EXPECT_EQ(std::vector<uint16_t>(same.begin(), same.begin() + c.kept.size()), c.kept) << c.what;
    // The rest of the buffer keeps the old map.
    EXPECT_EQ(std::vector<uint16_t>(same.begin() + c.kept.size(), same.end()),
              std::vector<uint16_t>(c.map.begin() + c.kept.size(), c.map.end()))
        << c.what;

    std::vector<uint16_t> apart(c.map.size(), 0xEEEE);
    // Both size pointers may be null when the caller does not need the result.
    ASSERT_EQ(cut_0img(c.map.data(), apart.data(), nullptr, nullptr, c.columns, c.rows, 16), RES_OK)
        << c.what;
    EXPECT_EQ(std::vector<uint16_t>(apart.begin(), apart.begin() + c.kept.size()), c.kept)
        << c.what;
    EXPECT_EQ(std::vector<uint16_t>(apart.begin() + c.kept.size(), apart.end()),
              std::vector<uint16_t>(apart.size() - c.kept.size(), 0xEEEE))
        << c.what;
  }
}

// Bits are divided by 8 and rounded down, so 12 bits count as 1 byte, while 7 would give 0 and are
// refused in the next test.
TEST(Cut0img, EntrySizeComesFromBitsPerEntry) {
  struct size_case {
    uint16_t bits;
    size_t entry;
  };
  // A 3 x 3 map of entries whose only non-zero byte is the centre's last.
  for (const auto& c : {size_case{8, 1}, size_case{12, 1}, size_case{24, 3}, size_case{32, 4}}) {
    std::vector<uint8_t> map(9 * c.entry, 0);
    // The centre is entry 4; with 3-byte entries it covers bytes 12 to 14 and only byte 14 is set.
    // Looking at the first byte of an entry alone would take the map for empty.
    map[5 * c.entry - 1] = 0x42;
    const std::vector<uint8_t> centre(map.begin() + 4 * c.entry, map.begin() + 5 * c.entry);
    uint32_t width = 0, height = 0;
    ASSERT_EQ(cut_0img(map.data(), map.data(), &width, &height, 3, 3, c.bits), RES_OK) << c.bits;
    EXPECT_EQ(width, 1u) << c.bits;
    EXPECT_EQ(height, 1u) << c.bits;
    EXPECT_EQ(std::vector<uint8_t>(map.begin(), map.begin() + c.entry), centre) << c.bits;
  }
}

TEST(Cut0img, FailuresLeaveMapAndSizesAlone) {
  struct fail_case {
    const char* what;
    uint32_t columns, rows;
    uint16_t bits;
    bool source, destination;
    bool all_empty;
  };
  const fail_case cases[] = {
      {"all empty", 3, 2, 16, true, true, true},
      {"no rows", 3, 0, 16, true, true, false},
      {"no columns", 0, 2, 16, true, true, false},
      {"entries of 7 bits", 3, 2, 7, true, true, false},
      {"no source", 3, 2, 16, false, true, false},
      {"no destination", 3, 2, 16, true, false, false},
      // 2 x 0x40000001 x 2 bytes wraps to 4 on 32 bits.
      {"map beyond 32 bits", 0x40000001, 2, 16, true, true, false},
  };
  for (const auto& c : cases) {
    std::vector<uint16_t> map(6, 0);
    // One filled entry makes sure that the other cases are refused for their own reason and not
    // for an empty map.
    if (!c.all_empty) map[4] = 1;
    const std::vector<uint16_t> original = map;
    uint32_t width = 77, height = 88;
    // The buffer holds just six entries, so the oversized map has to be refused before anything is
    // read from it.
    EXPECT_EQ(cut_0img(c.source ? map.data() : nullptr, c.destination ? map.data() : nullptr,
                       &width, &height, c.columns, c.rows, c.bits),
              RES_BAD_ARG)
        << c.what;
    EXPECT_EQ(width, 77u) << c.what;
    EXPECT_EQ(height, 88u) << c.what;
    EXPECT_EQ(map, original) << c.what;
  }
}

}  // namespace
