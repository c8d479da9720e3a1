/*
 * Runs the entries of the writer table through shared checks, so a writer added there is covered
 * without a change here. A picture is encoded twice, once to disk through write_picture_file and
 * once straight into a memory_sink, and the two results must be equal byte for byte. Finding
 * writers by name and fitting file names to them are checked apart from that.
 */
#include "output/picture_writers.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_files.h"
#include "support/writer_check.h"

namespace {

using testing_support::bytes;
using testing_support::temp_dir;

// Every writer of the table puts the same bytes into memory as into its
// file: palettes of each size, odd widths (row padding), more rows than one
// write of the sink takes and PNG data spanning several IDAT chunks.
TEST(PictureWriters, MemoryHoldsTheBytesOfTheFile) {
  struct picture_case {
    uint32_t width, height;
    uint16_t bits;
    bool random_dots;
  };
  const picture_case kCases[] = {{13, 3, 1, false}, {5, 4, 4, false},     {33, 300, 8, true},
                                 {3, 3, 24, false}, {1001, 400, 8, true}, {301, 7, 24, true}};
  const bytes table = testing_support::test_colour_table();
  const temp_dir dir;
  for (size_t w = 0; w < picture_writer_count(); ++w) {
    const picture_writer& writer = picture_writers()[w];
    for (const picture_case& c : kCases) {
      SCOPED_TRACE(std::string(writer.name) + " " + std::to_string(c.width) + "x" +
                   std::to_string(c.height) + "x" + std::to_string(c.bits));
      const testing_support::test_dots image =
          testing_support::make_test_dots(c.width, c.height, c.bits, table, c.random_dots, 0x5A);
      const dot_image picture{c.bits == 24 ? nullptr : table.data(), image.dots.data(), c.width,
                              c.height, c.bits};
      const std::string path = (dir.path() / (std::string("P") + writer.extension)).string();
      testing::internal::CaptureStdout();
      const result_t written = write_picture_file(writer, path.c_str(), picture);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "done > " + path + "\n");
      ASSERT_EQ(written, RES_OK);
      // A new sink for each case, since its bytes are compared as a whole with those of one file.
      memory_sink memory;
      ASSERT_EQ(writer.encode(picture, memory), RES_OK);
      EXPECT_EQ(memory.bytes(), testing_support::read_file(path));
    }
  }
}

// A picture a writer refuses leaves the memory sink empty.
TEST(PictureWriters, RefusedPictureLeavesNoBytes) {
  const bytes dots(16, 0);
  for (size_t w = 0; w < picture_writer_count(); ++w) {
    SCOPED_TRACE(picture_writers()[w].name);
    memory_sink memory;
    // The null table is what makes this picture unacceptable: 8-bit dots are indices and need
    // colours to point to.
    EXPECT_EQ(picture_writers()[w].encode({nullptr, dots.data(), 4, 1, 8}, memory), RES_BAD_ARG);
    EXPECT_TRUE(memory.bytes().empty());
  }
}

TEST(PictureWriters, NamesAndExtensionsComeFromTheTable) {
  // Names match in full and without regard to case, so "pn" finds nothing. The result points at
  // the table's own entry, which is why addresses can be compared below.
  ASSERT_NE(find_writer("PnG"), nullptr);
  EXPECT_STREQ(find_writer("PnG")->extension, ".PNG");
  EXPECT_EQ(find_writer("bmp"), &default_writer());
  EXPECT_EQ(find_writer("gif"), nullptr);
  EXPECT_EQ(find_writer("pn"), nullptr);
  EXPECT_EQ(writer_format_list(), "BMP PNG");
  const picture_writer& png = *find_writer("png");
  // The .BMP ending gives way to the writer's own, while a name with another ending, such as
  // NOTES.TXT, comes back unchanged.
  EXPECT_EQ(writer_file_name(png, "MENUEN_1.BMP"), "MENUEN_1.PNG");
  EXPECT_EQ(writer_file_name(png, "NOTES.TXT"), "NOTES.TXT");
  EXPECT_EQ(writer_file_name(default_writer(), "SAVE_2.BMP"), "SAVE_2.BMP");
}

}  // namespace
