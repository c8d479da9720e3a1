/*
 * Checks a decoder that builds one dot image from mapped 16 x 16 characters. The helpers find the
 * same dot independently in the character data and in the image, and the tests compare the two
 * under the mirroring that a table row expects. The table tests pass copies of their maps, because
 * the decoder rewrites entries to plain character numbers. Further tests fix the byte layout by
 * hand, decode over the source buffer and pin down what stays untouched after a failure.
 */
#include "graphics/dec_ss_tile.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using bytes = std::vector<uint8_t>;

// Character data of distinct random bytes, exactly size bytes long so that a
// sanitizer build catches any read past it.
bytes random_chars(size_t size) {
  std::mt19937 random(12345);
  bytes chars(size);
  for (auto& b : chars) b = static_cast<uint8_t>(random());
  return chars;
}

// One dot's value at byte at of a run packed with mode bits per dot.
uint32_t dot_at(const uint8_t* data, size_t at, size_t x, uint16_t mode) {
  // At 4 bits the even dot is the high half of its byte, so 0x12 gives 1, then 2; at 16 bits the
  // high byte comes first.
  if (mode == 4) return x % 2 == 0 ? data[at] >> 4 : data[at] & 0x0F;
  if (mode == 8) return data[at];
  return uint32_t{data[at]} << 8 | data[at + 1];
}

// Dot (x, y) of character n: line 16 (y div 8) + 8 (x div 8) + y mod 8.
uint32_t char_dot(const bytes& chars, size_t n, size_t x, size_t y, uint16_t mode) {
  const size_t line = 16 * (y / 8) + 8 * (x / 8) + y % 8;
  return dot_at(chars.data(), n * 128 + line * mode + (x % 8) * mode / 8, x, mode);
}

uint32_t image_dot(const bytes& dots, size_t width, size_t x, size_t y, uint16_t mode) {
  return dot_at(dots.data(), y * width * 2 * mode + x * mode / 8, x, mode);
}

enum class shown { plain, top_to_bottom, left_to_right };

struct place {
  shown how;
  uint16_t n;  // the character read, and the map entry afterwards
};

// map and expected run in parallel, row by row, with width * height entries.
struct decode_case {
  const char* what;
  uint32_t data_size;
  uint16_t mode;
  uint32_t width, height;
  std::vector<uint16_t> map;
  std::vector<place> expected;
};

// A character takes mode / 4 units, so in 88064 bytes (688 units) the last one starts at 687 for 4
// bits, 686 for 8 and 684 for 16. There, 1024 added to an entry mirrors left to right and 2048 top
// to bottom. In 360704 bytes (2818 units) plain numbers run past 1024: 2817 is a character, while
// 2819 becomes 771 mirrored top to bottom.
const decode_case kDecodes[] = {
    {"large data: entries from 1024 to 2818 are plain",
     360704,
     4,
     2,
     2,
     {2000, 1024 + 3, 2817, 2819},
     {{shown::plain, 2000},
      {shown::plain, 1027},
      {shown::plain, 2817},
      {shown::top_to_bottom, 2819 - 2048}}},
    {"flips at 8 bits",
     88064,
     8,
     3,
     2,
     {2048 + 5, 1024 + 5, 5, 0, 2048 + 686, 1024 + 686},
     {{shown::top_to_bottom, 5},
      {shown::left_to_right, 5},
      {shown::plain, 5},
      {shown::plain, 0},
      {shown::top_to_bottom, 686},
      {shown::left_to_right, 686}}},
    {"flips at 4 bits up to the last character",
     88064,
     4,
     1,
     3,
     {687, 1024 + 687, 2048 + 687},
     {{shown::plain, 687}, {shown::left_to_right, 687}, {shown::top_to_bottom, 687}}},
    {"flips at 16 bits",
     88064,
     16,
     2,
     2,
     {0, 4, 2048 + 8, 1024 + 684},
     {{shown::plain, 0},
      {shown::plain, 4},
      {shown::top_to_bottom, 8},
      {shown::left_to_right, 684}}},
};

TEST(DecSsTile, EveryDotComesFromItsCharacter) {
  for (const auto& c : kDecodes) {
    const bytes chars = random_chars(c.data_size);
    std::vector<uint16_t> map = c.map;
    bytes dots(32 * c.mode * c.width * c.height, 0xEE);
    ASSERT_EQ(
        dec_ss_tile(chars.data(), dots.data(), map.data(), c.data_size, c.width, c.height, c.mode),
        RES_OK)
        << c.what;
    for (size_t i = 0; i < c.map.size(); ++i) {
      const place& p = c.expected[i];
      EXPECT_EQ(map[i], p.n) << c.what << ", entry " << i;
      const size_t column = i % c.width, row = i / c.width;
      size_t wrong = 0;
      for (size_t y = 0; y < 16; ++y) {
        for (size_t x = 0; x < 16; ++x) {
          // Mirroring is applied to the source position: image column 0 of a left_to_right place
          // is checked against column 15.
          const size_t sx = p.how == shown::left_to_right ? 15 - x : x;
          const size_t sy = p.how == shown::top_to_bottom ? 15 - y : y;
          if (image_dot(dots, c.width, 16 * column + x, 16 * row + y, c.mode) !=
              char_dot(chars, p.n, sx, sy, c.mode))
            ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0u) << c.what << ", entry " << i;
    }
  }
}

TEST(DecSsTile, CellsLieSideBySideInDotRows) {
  // 1 x 1 at 8 bits: 16 rows of 16 bytes; cells of 64 bytes in the order
  // top-left, top-right, bottom-left, bottom-right.
  bytes chars(256);
  // Since byte i holds i, the values expected below are also the offsets they were read from.
  for (size_t i = 0; i < chars.size(); ++i) chars[i] = static_cast<uint8_t>(i);
  uint16_t entry = 0;
  bytes dots(256);
  ASSERT_EQ(dec_ss_tile(chars.data(), dots.data(), &entry, 256, 1, 1, 8), RES_OK);
  EXPECT_EQ(bytes(dots.begin(), dots.begin() + 16),
            bytes({0, 1, 2, 3, 4, 5, 6, 7, 64, 65, 66, 67, 68, 69, 70, 71}));
  EXPECT_EQ(
      bytes(dots.begin() + 8 * 16, dots.begin() + 9 * 16),
      bytes({128, 129, 130, 131, 132, 133, 134, 135, 192, 193, 194, 195, 196, 197, 198, 199}));

  // 2 x 1 at 4 bits: rows of 16 bytes, 8 from each character.
  bytes two(256);
  for (size_t i = 0; i < 128; ++i) two[i] = 0x11, two[128 + i] = 0x22;
  uint16_t map[2] = {1, 0};
  bytes row_dots(256);
  ASSERT_EQ(dec_ss_tile(two.data(), row_dots.data(), map, 256, 2, 1, 4), RES_OK);
  for (size_t y = 0; y < 16; ++y) {
    EXPECT_EQ(bytes(row_dots.begin() + 16 * y, row_dots.begin() + 16 * y + 8), bytes(8, 0x22));
    EXPECT_EQ(bytes(row_dots.begin() + 16 * y + 8, row_dots.begin() + 16 * y + 16), bytes(8, 0x11));
  }
}

TEST(DecSsTile, DecodingIntoTheCharacterBufferMatchesASeparateImage) {
  struct alias_case {
    uint32_t data_size;
    uint16_t mode;
    uint32_t width, height;
    std::vector<uint16_t> map;
  };
  // Both images take 2048 bytes, against 4096 and 1024 bytes of data. In the second case character
  // 0 is still needed at entry 7, when a direct decode of entry 0 would already have written over
  // its first bytes.
  const alias_case cases[] = {
      // The image is smaller than the data, and larger than it.
      {4096, 8, 4, 2, {0, 30, 2, 2048 + 4, 1024 + 6, 8, 10, 2048 + 30}},
      {1024, 4, 4, 4, {7, 6, 5, 4, 3, 2, 1, 0, 1024 + 1, 2048 + 2, 3, 4, 5, 6, 7, 1024 + 7}},
  };
  for (const auto& c : cases) {
    const size_t image = 32 * c.mode * c.width * c.height;
    bytes shared = random_chars(std::max<size_t>(c.data_size, image));
    const bytes chars = shared;
    std::vector<uint16_t> map_a = c.map, map_b = c.map;
    bytes apart(image);
    ASSERT_EQ(dec_ss_tile(chars.data(), apart.data(), map_a.data(), c.data_size, c.width, c.height,
                          c.mode),
              RES_OK);
    ASSERT_EQ(dec_ss_tile(shared.data(), shared.data(), map_b.data(), c.data_size, c.width,
                          c.height, c.mode),
              RES_OK);
    EXPECT_EQ(bytes(shared.begin(), shared.begin() + image), apart) << c.mode;
    EXPECT_EQ(map_a, map_b);
  }
}

TEST(DecSsTile, CharactersReachingPastTheDataFailUntouched) {
  struct reach_case {
    const char* what;
    uint16_t mode;
    std::vector<uint16_t> map;
    // Entries ahead of the failing one are already reduced to plain numbers; the failing one keeps
    // its value.
    std::vector<uint16_t> map_after;
  };
  // Data of 88064 bytes: 688 units.
  const reach_case cases[] = {
      {"starts beyond the data", 8, {2048 + 5, 700}, {5, 700}},
      {"starts at the end", 8, {1024 + 5, 688}, {5, 688}},
      {"plain, ends past the data", 8, {687}, {687}},
      {"plain at 16 bits", 16, {685}, {685}},
      {"mirrored top to bottom far beyond", 4, {1024 + 1, 4095}, {1, 4095}},
      {"mirrored left to right just beyond", 4, {1024 + 688}, {1024 + 688}},
      {"mirrored at 8 bits, ends past the data", 8, {2048 + 687}, {2048 + 687}},
  };
  const bytes chars = random_chars(88064);
  for (const auto& c : cases) {
    std::vector<uint16_t> map = c.map;
    bytes dots(32 * c.mode * map.size(), 0xEE);
    EXPECT_EQ(dec_ss_tile(chars.data(), dots.data(), map.data(), 88064,
                          static_cast<uint32_t>(map.size()), 1, c.mode),
              RES_BAD_ARG)
        << c.what;
    EXPECT_EQ(map, c.map_after) << c.what;
    // A good first entry leaves no dots either, so the whole map has to be checked before the
    // image is written.
    EXPECT_EQ(dots, bytes(dots.size(), 0xEE)) << c.what;
  }
}

TEST(DecSsTile, RefusedArgumentsTouchNothing) {
  struct arg_case {
    const char* what;
    uint16_t mode;
    uint32_t width, height;
    bool chars, dots, map;
    result_t result;
  };
  // Modes 5 and 17 are what opti_ss_pnb reports for mixed banks, hence a result of their own.
  const arg_case cases[] = {
      {"mixed banks", 5, 1, 1, true, true, true, RES_UNSUPPORTED},
      {"mixed banks at 16 bits", 17, 1, 1, true, true, true, RES_UNSUPPORTED},
      {"mode 0", 0, 1, 1, true, true, true, RES_BAD_ARG},
      {"mode 2", 2, 1, 1, true, true, true, RES_BAD_ARG},
      {"mode 6", 6, 1, 1, true, true, true, RES_BAD_ARG},
      {"mode 12", 12, 1, 1, true, true, true, RES_BAD_ARG},
      {"mode 32", 32, 1, 1, true, true, true, RES_BAD_ARG},
      {"no map", 8, 1, 1, true, true, false, RES_BAD_ARG},
      {"no characters", 8, 1, 1, false, true, true, RES_BAD_ARG},
      {"no dot image", 8, 1, 1, true, false, true, RES_BAD_ARG},
      {"width 0", 8, 0, 1, true, true, true, RES_BAD_ARG},
      {"height 0", 8, 1, 0, true, true, true, RES_BAD_ARG},
  };
  const bytes chars = random_chars(1024);
  for (const auto& c : cases) {
    uint16_t entry = 1024 + 1;  // would be mirrored and rewritten
    bytes dots(1024, 0xEE);
    // 512 bytes are four units, so character 1 at 8 bits lies within the data and the refusal can
    // come from nothing but the argument under test.
    EXPECT_EQ(dec_ss_tile(c.chars ? chars.data() : nullptr, c.dots ? dots.data() : nullptr,
                          c.map ? &entry : nullptr, 512, c.width, c.height, c.mode),
              c.result)
        << c.what;
    EXPECT_EQ(entry, 1024 + 1) << c.what;
    EXPECT_EQ(dots, bytes(1024, 0xEE)) << c.what;
  }
}

TEST(FlipHLine, MirrorsEightDots) {
  struct flip_case {
    uint16_t mode;
    bytes line, mirrored;
  };
  // At 4 bits the bytes and their halves both swap, so a final 0x78 becomes a leading 0x87. At 16
  // bits the two bytes of a dot keep their order, so 14, 15 comes first.
  const flip_case cases[] = {
      {4, {0x12, 0x34, 0x56, 0x78}, {0x87, 0x65, 0x43, 0x21}},
      {8, {0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}},
      {16,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       {14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1}},
  };
  for (const auto& c : cases) {
    const bytes source = c.line;
    // Two spare bytes behind the line catch a write past its mode bytes.
    bytes out(c.line.size() + 2, 0xEE);
    ASSERT_EQ(flip_h_line(source.data(), out.data(), c.mode), RES_OK);
    EXPECT_EQ(bytes(out.begin(), out.end() - 2), c.mirrored) << c.mode;
    EXPECT_EQ(bytes(out.end() - 2, out.end()), bytes(2, 0xEE)) << c.mode;
    EXPECT_EQ(source, c.line);
  }
}

}  // namespace
