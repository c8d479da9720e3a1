/*
 * Tests two steps on a PNB map: merging its two pages into one, and finding the depth that its
 * entries imply. Numbered blocks make the merge visible, since a block's value says where it came
 * from. The second step takes entries stored high byte first and turns them into native values, so
 * inputs go through a helper that lays out the bytes while results are compared directly.
 */
#include "graphics/pnb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A PNB image whose 64-byte block i is filled with the value i.
std::vector<uint8_t> numbered_blocks() {
  std::vector<uint8_t> pnb(4096);
  for (size_t i = 0; i < 4096; ++i) pnb[i] = static_cast<uint8_t>(i / 64);
  return pnb;
}

void expect_interleaved_pages(const uint8_t* map) {
  // Each map row: the page 1 row, then the page 2 row: blocks 0, 32, 1, 33, ...
  for (size_t place = 0; place < 64; ++place) {
    const uint8_t block = static_cast<uint8_t>(place % 2 == 0 ? place / 2 : 32 + place / 2);
    for (size_t k = 0; k < 64; ++k) ASSERT_EQ(map[place * 64 + k], block) << "place " << place;
  }
}

TEST(DoublePnb, MergesPagesRowByRowInPlaceAndApart) {
  // Merging straight into the source would lose data at once: place 1 receives block 32 on top of
  // block 1, which place 2 still needs.
  std::vector<uint8_t> same = numbered_blocks();
  ASSERT_EQ(double_pnb(same.data(), same.data()), RES_OK);
  expect_interleaved_pages(same.data());

  const std::vector<uint8_t> source = numbered_blocks();
  std::vector<uint8_t> apart(4096, 0xEE);
  ASSERT_EQ(double_pnb(source.data(), apart.data()), RES_OK);
  expect_interleaved_pages(apart.data());
  EXPECT_EQ(source, numbered_blocks());

  // Destination shifted half a page into the source.
  std::vector<uint8_t> overlap(4096 + 1024);
  std::memcpy(overlap.data() + 1024, numbered_blocks().data(), 4096);
  // A direct forward copy would break here at place 33, which lies on source block 17, due at
  // place 34.
  ASSERT_EQ(double_pnb(overlap.data() + 1024, overlap.data()), RES_OK);
  expect_interleaved_pages(overlap.data());
}

TEST(DoublePnb, MissingPointerWritesNothing) {
  std::vector<uint8_t> buffer = numbered_blocks();
  EXPECT_EQ(double_pnb(nullptr, buffer.data()), RES_BAD_ARG);
  EXPECT_EQ(double_pnb(buffer.data(), nullptr), RES_BAD_ARG);
  EXPECT_EQ(buffer, numbered_blocks());
}

// Entries given as values read high byte first; stored() lays them out that way.
std::vector<uint16_t> stored(const std::vector<uint16_t>& values) {
  std::vector<uint16_t> map(values.size());
  uint8_t* bytes = reinterpret_cast<uint8_t*>(map.data());
  for (size_t i = 0; i < values.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(values[i] >> 8);
    bytes[2 * i + 1] = static_cast<uint8_t>(values[i]);
  }
  return map;
}

struct opti_case {
  const char* what;
  std::vector<uint16_t> values;
  result_t result;
  uint16_t mode;  // 0xBEEF: left untouched
  std::vector<uint16_t> entries;
};

// The lowest bit set across the numbers gives the mode: bit 0 for 4, bit 1 for 8, bit 2 for 16,
// otherwise none. It is taken before the smallest low 12 bits are subtracted: 0xF001 and 0xF003
// give 4 though they end as 0 and 2. Top four bits that differ are kept and add 1 to the mode.
const opti_case kOptiCases[] = {
    {"odd numbers", {0x0005, 0x0006, 0x0007}, RES_OK, 4, {0, 1, 2}},
    {"even numbers", {0x0002, 0x0004, 0x0006}, RES_OK, 8, {0, 2, 4}},
    {"multiples of 4", {0x0004, 0x0008, 0x000C}, RES_OK, 16, {0, 4, 8}},
    {"multiples of 8", {0x0008, 0x0010}, RES_BAD_ARG, 0xBEEF, {0x0008, 0x0010}},
    {"shared bank removed",
     {0x3010, 0x3011, 0x3410, 0x3812},
     RES_OK,
     4,
     {0x0000, 0x0001, 0x0400, 0x0802}},
    {"mixed banks kept", {0x3010, 0x2011, 0x3410}, RES_OK, 5, {0x3000, 0x2001, 0x3400}},
    {"mixed banks at 8 bits", {0x1002, 0x2004}, RES_OK, 9, {0x1000, 0x2002}},
    {"mixed banks at 16 bits", {0x0004, 0xF008}, RES_OK, 17, {0x0000, 0xF004}},
    {"shared flip bit removed", {0x0410, 0x0412}, RES_OK, 8, {0, 2}},
    {"top bank", {0xF001, 0xF003, 0xFFFF}, RES_OK, 4, {0x0000, 0x0002, 0x0FFE}},
    {"single zero entry", {0x0000}, RES_BAD_ARG, 0xBEEF, {0x0000}},
};

TEST(OptiSsPnb, FindsModeAndNormalises) {
  for (const auto& c : kOptiCases) {
    std::vector<uint16_t> map = stored(c.values);
    uint16_t mode = 0xBEEF;
    EXPECT_EQ(opti_ss_pnb(map.data(), &mode, static_cast<uint32_t>(map.size())), c.result)
        << c.what;
    EXPECT_EQ(mode, c.mode) << c.what;
    // Maps without a usable mode are converted to native order too, as the RES_BAD_ARG rows
    // expect.
    EXPECT_EQ(map, c.entries) << c.what;
  }
}

TEST(OptiSsPnb, RefusedArgumentsChangeNothing) {
  const std::vector<uint16_t> original = stored({0x0005, 0x0006});
  std::vector<uint16_t> map = original;
  uint16_t mode = 0xBEEF;
  EXPECT_EQ(opti_ss_pnb(map.data(), &mode, 0), RES_BAD_ARG);
  EXPECT_EQ(opti_ss_pnb(nullptr, &mode, 2), RES_BAD_ARG);
  EXPECT_EQ(opti_ss_pnb(map.data(), nullptr, 2), RES_BAD_ARG);
  // Here the entries keep their stored byte order, so the refusal has to come before the
  // conversion.
  EXPECT_EQ(map, original);
  EXPECT_EQ(mode, 0xBEEF);
}

}  // namespace
