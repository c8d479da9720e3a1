/*
 * Calls bmp_out with small dot images and compares what it leaves on disk, returns and prints with
 * values worked out here. The format is checked twice: by reading header fields and rows at fixed
 * offsets, and by letting Pillow decode the file. The other tests cover replacing, refusing and
 * failing, some through shared checks that take the writer as an argument. CaptureStdout and
 * GetCapturedStdout must stay paired, because googletest allows one capture at a time.
 */
#include "output/bmp_out.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "platform/path_text.h"
#include "support/bmp_check.h"
#include "support/temp_files.h"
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

// The top byte is widened before its shift, since a byte of 0x80 or more moved up 24 bits would
// not fit a signed int. The bytes 36 04 00 00 give 0x436, or 1078: 54 header bytes plus a table of
// 1024.
uint32_t le32(const bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}
uint16_t le16(const bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

struct layout_case {
  uint32_t width, height;
  uint16_t bits;
  uint32_t row, table;  // R and T as the file must hold them
};

// R is width times bits, rounded up to whole 4-byte units: 3 dots at 24 bits take 9 bytes and so
// 12, and a single 1-bit dot still takes 4. T is 4 bytes for each of the 2^bits colours, so 64 at
// 4 bits and 8 at 1 bit; 24-bit pictures have no table.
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
    // Row r starts with r * (R + 16) modulo 256, so with R = 48 row 1 starts with 64 and a
    // reversed row order is noticed. Padding gets values too and is compared along with the dots.
    for (size_t i = 0; i < dots.size(); ++i) dots[i] = static_cast<uint8_t>(i / c.row * 16 + i);

    testing::internal::CaptureStdout();
    const result_t result = bmp_out(path.c_str(), c.bits == 24 ? nullptr : table.data(),
                                    dots.data(), c.width, c.height, c.bits);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "done > " + path + "\n");
    ASSERT_EQ(result, RES_OK);

    const bytes file = read_file(path);
    const uint32_t image = c.row * c.height;
    // A file header of 14 bytes and an info header of 40 make the 54, so the first case comes to
    // 54 + 1024 + 1920 = 2998. A wrong size ends the test here, before the reads below can run
    // past the end.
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
      // A positive height in the header means the bottom row is stored first: with 3 rows of 8
      // bytes, file row 0 has to equal the dots from offset 16.
      const auto source = dots.begin() + size_t{c.height - 1 - r} * c.row;
      EXPECT_TRUE(std::equal(source, source + c.row, stored)) << "file row " << r;
    }
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"PIC.BMP"});  // no temporary left
  }
}

TEST(BmpOut, IndependentReaderSeesEveryDotTopRowFirst) {
  if (const char* why = testing_support::pillow_missing()) GTEST_SKIP() << why;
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
    const bytes table = testing_support::test_colour_table();
    // Padding bytes stay as they are.
    const auto image =
        testing_support::make_test_dots(c.width, c.height, c.bits, table, false, 0xA5);
    testing::internal::CaptureStdout();
    ASSERT_EQ(bmp_out(path.c_str(), c.bits == 24 ? nullptr : table.data(), image.dots.data(),
                      c.width, c.height, c.bits),
              RES_OK);
    testing::internal::GetCapturedStdout();

    uint32_t w = 0, h = 0;
    std::vector<testing_support::rgb> pixels;
    std::string error;
    ASSERT_TRUE(testing_support::read_bmp_pixels(path, &w, &h, &pixels, nullptr, &error)) << error;
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(pixels, image.colours);
  }
}

TEST(BmpOut, KeepsWhatHasTheName) { testing_support::expect_taken_names_kept(bmp_out, "KEPT.BMP"); }

TEST(BmpOut, RefusedArgumentsCreateNothing) {
  testing_support::expect_refused_arguments(bmp_out, "OLD.BMP");
}

TEST(BmpOut, ReplacesAnExistingFile) {
  temp_dir dir;
  const auto path = dir / "SAME.BMP";
  // The old file is longer than the new one's 1082 bytes, so leftovers of it would show in the
  // size.
  write_file(path, bytes(5000, 0xAA));
  const bytes table(1024, 0), dots(4, 9);
  testing::internal::CaptureStdout();
  ASSERT_EQ(bmp_out(path.string().c_str(), table.data(), dots.data(), 4, 1, 8), RES_OK);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(read_file(path).size(), 54u + 1024 + 4);
}

// The name handed over is UTF-8; the file lands in the folder of that name,
// new or replacing an older one, and no temporary file stays behind.
TEST(BmpOut, WritesIntoFoldersOfAnyName) {
  for (const char* folder_name : testing_support::kWideFolderNames) {
    SCOPED_TRACE(folder_name);
    temp_dir dir;
    const auto folder = dir.path() / platform_path(folder_name);
    std::filesystem::create_directory(folder);
    const std::string path = platform_path_text(folder / "PIC.BMP");
    const bytes table(1024, 0), dots(4, 9);
    // Widths 4 and 2 both fill a 4-byte row, so the same four dots serve and the size stays 1082.
    // The first pass creates the file and the second replaces it.
    for (const uint32_t width : {4u, 2u}) {
      testing::internal::CaptureStdout();
      ASSERT_EQ(bmp_out(path.c_str(), table.data(), dots.data(), width, 1, 8), RES_OK);
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(read_file(folder / "PIC.BMP").size(), 54u + 1024 + 4);
      EXPECT_EQ(entries(folder), std::vector<std::string>{"PIC.BMP"});
    }
  }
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
  // The umask belongs to the whole process, so it is put back before the ASSERT, which could leave
  // the test early. A private mode such as 0600 would fail the check below.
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
