#include "graphics/bmp_out.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "support/bmp_check.h"
#include "support/run.h"
#include "support/writer_check.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

using testing_support::bytes;
using testing_support::entries;
using testing_support::read_file;
using testing_support::temp_dir;
using testing_support::write_file;

uint32_t le32(const bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}
uint16_t le16(const bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

struct layout_case {
  uint32_t width, height;
  uint16_t bits;
  uint32_t row, table;  // R and T as the file must hold them
};

const layout_case kLayouts[] = {
    {48, 40, 8, 48, 1024},  // the raw menu pictures
    {10, 3, 4, 8, 64},      // 5 bytes of dots, 3 of padding per row
    {8, 2, 4, 4, 64},      {1, 1, 1, 4, 8},
    {3, 2, 24, 12, 0},     {512, 1, 8, 512, 1024},  // one row, right after the colour table
};

TEST(BmpOut, WritesHeadersTableAndRowsBottomFirst) {
  for (const auto& c : kLayouts) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                 std::to_string(c.bits));
    temp_dir dir;
    const std::string path = (dir / "PIC.BMP").string();
    bytes table(1024);
    std::iota(table.begin(), table.end(), uint8_t{7});
    bytes dots(size_t{c.row} * c.height);
    for (size_t i = 0; i < dots.size(); ++i) dots[i] = static_cast<uint8_t>(i / c.row * 16 + i);

    testing::internal::CaptureStdout();
    const result_t result = bmp_out(path.c_str(), c.bits == 24 ? nullptr : table.data(),
                                    dots.data(), c.width, c.height, c.bits);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "done > " + path + "\n");
    ASSERT_EQ(result, RES_OK);

    const bytes file = read_file(path);
    const uint32_t image = c.row * c.height;
    ASSERT_EQ(file.size(), 54 + c.table + image);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(le32(file, 2), file.size());
    EXPECT_EQ(le32(file, 6), 0u);
    EXPECT_EQ(le32(file, 10), 54 + c.table);
    EXPECT_EQ(le32(file, 14), 40u);
    EXPECT_EQ(le32(file, 18), c.width);
    EXPECT_EQ(le32(file, 22), c.height);
    EXPECT_EQ(le16(file, 26), 1);
    EXPECT_EQ(le16(file, 28), c.bits);
    EXPECT_EQ(le32(file, 30), 0u);
    EXPECT_EQ(le32(file, 34), image);
    for (size_t at = 38; at < 54; at += 4) EXPECT_EQ(le32(file, at), 0u) << at;
    EXPECT_TRUE(std::equal(table.begin(), table.begin() + c.table, file.begin() + 54));
    for (uint32_t r = 0; r < c.height; ++r) {
      const auto stored = file.begin() + 54 + c.table + size_t{r} * c.row;
      const auto source = dots.begin() + size_t{c.height - 1 - r} * c.row;
      EXPECT_TRUE(std::equal(source, source + c.row, stored)) << "file row " << r;
    }
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"PIC.BMP"});  // no temporary left
  }
}

// Colour of dot (x, y) in the pictures below: entry (x + 2y) mod 2^bits of a
// table whose entry i is (i*40, i*8, 255-i) as red, green, blue.
testing_support::rgb table_colour(uint32_t i) {
  return {static_cast<uint8_t>(i * 40), static_cast<uint8_t>(i * 8), static_cast<uint8_t>(255 - i)};
}

TEST(BmpOut, IndependentReaderSeesEveryDotTopRowFirst) {
  struct reader_case {
    uint32_t width, height;
    uint16_t bits;
  };
  const reader_case kCases[] = {{13, 3, 1}, {5, 4, 4}, {7, 2, 8}, {3, 3, 24}, {48, 2, 8}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                 std::to_string(c.bits));
    temp_dir dir;
    const std::string path = (dir / "READ.BMP").string();
    bytes table(1024, 0);
    for (uint32_t i = 0; i < 256; ++i) {
      const auto colour = table_colour(i);
      table[4 * i] = colour.b;
      table[4 * i + 1] = colour.g;
      table[4 * i + 2] = colour.r;
    }
    const uint32_t row = (c.width * c.bits + 31) / 32 * 4;
    bytes dots(size_t{row} * c.height, 0xA5);  // padding bytes stay as they are
    std::vector<testing_support::rgb> expected;
    for (uint32_t y = 0; y < c.height; ++y) {
      for (uint32_t x = 0; x < c.width; ++x) {
        uint8_t* at = dots.data() + size_t{y} * row;
        const uint32_t index = (x + 2 * y) % (c.bits == 24 ? 256 : 1u << c.bits);
        switch (c.bits) {
          case 1:
            at[x / 8] = static_cast<uint8_t>((at[x / 8] & ~(0x80 >> x % 8)) | index << (7 - x % 8));
            break;
          case 4:
            at[x / 2] = static_cast<uint8_t>(x % 2 ? (at[x / 2] & 0xF0) | index
                                                   : (at[x / 2] & 0x0F) | index << 4);
            break;
          case 8:
            at[x] = static_cast<uint8_t>(index);
            break;
          case 24:
            at[3 * x] = static_cast<uint8_t>(index);          // blue
            at[3 * x + 1] = static_cast<uint8_t>(2 * index);  // green
            at[3 * x + 2] = static_cast<uint8_t>(3 * index);  // red
            break;
        }
        expected.push_back(c.bits == 24 ? testing_support::rgb{static_cast<uint8_t>(3 * index),
                                                               static_cast<uint8_t>(2 * index),
                                                               static_cast<uint8_t>(index)}
                                        : table_colour(index));
      }
    }
    testing::internal::CaptureStdout();
    ASSERT_EQ(bmp_out(path.c_str(), c.bits == 24 ? nullptr : table.data(), dots.data(), c.width,
                      c.height, c.bits),
              RES_OK);
    testing::internal::GetCapturedStdout();

    uint32_t w = 0, h = 0;
    std::vector<testing_support::rgb> pixels;
    std::string error;
    ASSERT_TRUE(testing_support::read_bmp_pixels(path, &w, &h, &pixels, nullptr, &error)) << error;
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(pixels, expected);
  }
}

TEST(BmpOut, RefusedArgumentsCreateNothing) {
  testing_support::expect_refused_arguments(bmp_out, "OLD.BMP");
}

TEST(BmpOut, ReplacesAnExistingFile) {
  temp_dir dir;
  const auto path = dir / "SAME.BMP";
  write_file(path, bytes(5000, 0xAA));
  const bytes table(1024, 0), dots(4, 9);
  testing::internal::CaptureStdout();
  ASSERT_EQ(bmp_out(path.string().c_str(), table.data(), dots.data(), 4, 1, 8), RES_OK);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(read_file(path).size(), 54u + 1024 + 4);
}

TEST(BmpOut, UncreatableFileIsAWriteFailure) {
  temp_dir dir;
  const std::string path = (dir / "missing" / "X.BMP").string();
  const bytes table(1024, 0), dots(4, 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(bmp_out(path.c_str(), table.data(), dots.data(), 4, 1, 8), RES_WRITE_FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A write that fails part-way must not leave a picture behind, nor destroy an
// older file of the same name.
TEST(BmpOut, FailedWritesLeaveNoPartialFile) {
  testing_support::expect_failed_writes_leave_no_partial_file(bmp_out, "FULL.BMP");
}

#if !defined(_WIN32)
TEST(BmpOut, NewFileGetsTheUsualPermissions) {
  temp_dir dir;
  const auto path = dir / "PERM.BMP";
  const bytes table(1024, 0), dots(4, 0);
  const mode_t old = ::umask(027);
  testing::internal::CaptureStdout();
  const result_t result = bmp_out(path.string().c_str(), table.data(), dots.data(), 4, 1, 8);
  testing::internal::GetCapturedStdout();
  ::umask(old);
  ASSERT_EQ(result, RES_OK);
  EXPECT_EQ(std::filesystem::status(path).permissions(),
            std::filesystem::perms(0640));  // 0666 less the umask, as a plain fopen gives
}
#endif

}  // namespace
