/*
 * Checks png_out mainly against bmp_out: both write the same dot image, both files are read back,
 * and size, colours, palette and indices have to agree with each other and with the source image.
 * Further tests look at padding, the PNG width limit, replacing an older file and failed writes.
 * Calls made here go through write_quietly, which keeps the writer's output off the test log,
 * while the shared checks receive the writer itself.
 */
#include "output/png_out.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "output/bmp_out.h"
#include "support/bmp_check.h"
#include "support/png_check.h"
#include "support/temp_files.h"
#include "support/writer_check.h"

namespace {

using testing_support::bytes;
using testing_support::entries;
using testing_support::read_file;
using testing_support::rgb;
using testing_support::temp_dir;

// The last argument is spelled out because a call through writer cannot use a function's default
// arguments. The capture is ended before returning, so an ASSERT that fails in the caller cannot
// leave it open.
result_t write_quietly(testing_support::picture_writer writer, const std::string& path,
                       const bytes& table, const bytes& dots, uint32_t width, uint32_t height,
                       uint16_t bits, std::string* printed = nullptr) {
  testing::internal::CaptureStdout();
  const result_t result = writer(path.c_str(), bits == 24 ? nullptr : table.data(), dots.data(),
                                 width, height, bits, nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  if (printed != nullptr) *printed = out;
  return result;
}

// A missing pngcheck only prints a note instead of skipping, so the caller's other checks still
// count.
void expect_pngcheck_passes(const std::string& path) {
  const auto checked = testing_support::run_pngcheck(path);
  if (!checked.available) {
    std::printf("pngcheck is not installed: %s not checked with it\n", path.c_str());
    return;
  }
  EXPECT_TRUE(checked.passed) << checked.output;
}

// The PNG of a dot image against the BMP of the same dot image, both read
// with Pillow: same size, same colour of every pixel, the table's entries in
// their order as the palette, and every dot's own index, including where the
// table repeats a colour. Odd widths leave padding in every row; the large
// cases take rows longer than one batch of the writer and data spanning
// several IDAT chunks.
TEST(PngOut, SamePicturePaletteAndIndicesAsTheBmp) {
  if (const char* why = testing_support::pillow_missing()) GTEST_SKIP() << why;
  struct picture_case {
    uint32_t width, height;
    uint16_t bits;
    bool random_dots, repeated_colours;
  };
  // The large rows are 36003 bytes for 12001 dots at 24 bits and 37501 for 300001 dots at 1 bit.
  // Repeated colours come once with random dots and once without.
  const picture_case kCases[] = {
      {13, 3, 1, false, false},    {1, 1, 1, false, false},     {5, 4, 4, false, false},
      {33, 5, 4, true, true},      {7, 2, 8, false, false},     {48, 2, 8, false, true},
      {3, 3, 24, false, false},    {301, 7, 24, true, false},   {12001, 3, 24, true, false},
      {1001, 400, 8, true, false}, {300001, 2, 1, true, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                 std::to_string(c.bits));
    temp_dir dir;
    const std::string png = (dir / "PIC.PNG").string(), bmp = (dir / "PIC.BMP").string();
    const bytes table = testing_support::test_colour_table(c.repeated_colours);
    const auto image =
        testing_support::make_test_dots(c.width, c.height, c.bits, table, c.random_dots, 0xA5);
    std::string printed;
    ASSERT_EQ(write_quietly(png_out, png, table, image.dots, c.width, c.height, c.bits, &printed),
              RES_OK);
    EXPECT_EQ(printed, "done > " + png + "\n");
    ASSERT_EQ(write_quietly(bmp_out, bmp, table, image.dots, c.width, c.height, c.bits), RES_OK);

    testing_support::png_picture read;
    std::string error;
    ASSERT_TRUE(testing_support::read_png(png, &read, &error)) << error;
    uint32_t bmp_width = 0, bmp_height = 0;
    std::vector<rgb> bmp_pixels;
    ASSERT_TRUE(testing_support::read_bmp_pixels(bmp, &bmp_width, &bmp_height, &bmp_pixels, nullptr,
                                                 &error))
        << error;
    EXPECT_EQ(read.width, bmp_width);
    EXPECT_EQ(read.height, bmp_height);
    EXPECT_EQ(read.width, c.width);
    EXPECT_EQ(read.height, c.height);
    EXPECT_TRUE(read.pixels == bmp_pixels) << "pixels differ from the BMP's";
    // A mistake shared by both writers would pass the comparison above but not this one.
    EXPECT_TRUE(read.pixels == image.colours) << "pixels differ from the dot image's";

    if (c.bits == 24) {
      EXPECT_EQ(read.mode, "RGB");
      EXPECT_EQ(read.colour_type, 2);
      EXPECT_EQ(read.bit_depth, 8);
      EXPECT_TRUE(read.palette.empty());
    } else {
      EXPECT_EQ(read.mode, "P");
      EXPECT_EQ(read.colour_type, 3);
      EXPECT_EQ(read.bit_depth, c.bits);
      // The BMP's colour table, entry by entry, as the file holds it.
      const bytes file = read_file(bmp);
      std::vector<rgb> bmp_palette;
      // A BMP table entry is stored blue, green, red and a spare byte, so red is read from offset
      // 2: entry 1 starts at 58 and its red is at 60. All 2^bits entries are collected, used by a
      // dot or not.
      for (size_t i = 0; i < size_t{1} << c.bits; ++i)
        bmp_palette.push_back({file[54 + 4 * i + 2], file[54 + 4 * i + 1], file[54 + 4 * i]});
      EXPECT_EQ(read.palette, bmp_palette);
      // Where two entries have the same colour, equal pixels do not prove equal indices, so these
      // are compared as well.
      EXPECT_TRUE(read.indices == image.indices) << "indices differ from the dot image's";
    }
    expect_pngcheck_passes(png);
    // Of the cases above only 1001 x 400 gets here. Its 400400 random bytes hardly compress, so
    // the file has to exceed 196608 bytes; a smaller one would mean the case no longer tests what
    // it is there for.
    if (c.random_dots && c.height > 100) {
      EXPECT_GT(read_file(png).size(), 3 * 65536u) << "meant to span several IDAT chunks";
    }
    EXPECT_EQ(entries(dir.path()).size(), 2u);  // no temporary left
  }
}

// Padding bytes and the unused low bits of a row's last byte do not reach the
// file: two dot images that differ only there give the same bytes.
TEST(PngOut, PaddingDoesNotReachTheFile) {
  struct padded_case {
    uint32_t width;
    uint16_t bits;
  };
  // 13 dots at 1 bit leave 3 low bits and 2 bytes unused, 5 dots at 4 bits half a byte and 1 byte,
  // 7 dots at 8 bits 1 byte, and 3 dots at 24 bits 3 bytes.
  const padded_case kCases[] = {{13, 1}, {5, 4}, {7, 8}, {3, 24}};
  const bytes table = testing_support::test_colour_table();
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + " dots at " + std::to_string(c.bits) + " bits");
    temp_dir dir;
    const std::string zeros = (dir / "ZEROS.PNG").string(), ones = (dir / "ONES.PNG").string();
    ASSERT_EQ(
        write_quietly(png_out, zeros, table,
                      testing_support::make_test_dots(c.width, 3, c.bits, table, false, 0x00).dots,
                      c.width, 3, c.bits),
        RES_OK);
    ASSERT_EQ(
        write_quietly(png_out, ones, table,
                      testing_support::make_test_dots(c.width, 3, c.bits, table, false, 0xFF).dots,
                      c.width, 3, c.bits),
        RES_OK);
    EXPECT_EQ(read_file(zeros), read_file(ones));
  }
}

TEST(PngOut, KeepsWhatHasTheName) { testing_support::expect_taken_names_kept(png_out, "KEPT.PNG"); }

TEST(PngOut, RefusedArgumentsCreateNothing) {
  testing_support::expect_refused_arguments(png_out, "OLD.PNG");
  // Wider than a PNG can be, though the BMP of it would fit.
  temp_dir dir;
  const bytes table(1024, 0), dots(16, 0);
  // PNG allows widths up to 0x7FFFFFFF, one less than this. A row would take 0x10000000 bytes
  // while dots holds 16, so the refusal has to come before any dots are read.
  EXPECT_EQ(write_quietly(png_out, (dir / "WIDE.PNG").string(), table, dots, 0x80000000u, 1, 1),
            RES_BAD_ARG);
  EXPECT_TRUE(entries(dir.path()).empty());
}

TEST(PngOut, ReplacesAnExistingFile) {
  if (const char* why = testing_support::pillow_missing()) GTEST_SKIP() << why;
  temp_dir dir;
  const std::string path = (dir / "SAME.PNG").string();
  testing_support::write_file(path, bytes(5000, 0xAA));
  const bytes table = testing_support::test_colour_table();
  ASSERT_EQ(write_quietly(png_out, path, table,
                          testing_support::make_test_dots(4, 1, 8, table, false, 0).dots, 4, 1, 8),
            RES_OK);
  const bytes file = read_file(path);
  ASSERT_GT(file.size(), 8u);
  EXPECT_EQ(bytes(file.begin(), file.begin() + 8),
            (bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  // The old file had 5000 bytes, so writing over its start without cutting off the rest would fail
  // here.
  EXPECT_LT(file.size(), 5000u);
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"SAME.PNG"});
}

TEST(PngOut, FailedWritesLeaveNoPartialFile) {
  testing_support::expect_failed_writes_leave_no_partial_file(png_out, "FULL.PNG");
  temp_dir dir;
  const bytes table(1024, 0), dots(4, 0);
  EXPECT_EQ(write_quietly(png_out, (dir / "missing" / "X.PNG").string(), table, dots, 4, 1, 8),
            RES_WRITE_FAILED);
}

}  // namespace
