// Game files read from disc images of every format: name lookup, reads at
// offsets, and images made by the system's mastering tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/path_text.h"
#include "support/image_fixture.h"

using namespace disc_builder;
using namespace image_test;
using testing_support::temp_dir;
using testing_support::write_file;

namespace {

constexpr size_t kBigSize = 3 * kSector + 100;

bytes lookup_disc() {
  return build_iso({
      {"RESULT.PRG;1", pattern(700, 1)},
      {"lower.prg;1", {'l'}},
      {"NOVERSION.DAT", {'n'}},
      {"Both.Bin", {'a'}},
      {"BOTH.BIN;1", {'b'}},
      {"COMMON.;1", {'c'}},
      {"DIR.DAT", {}, true},
      {"EMPTY.DAT;1", {}},
  });
}

class ImageFormatTest : public ImageTest, public ::testing::WithParamInterface<disc_format> {};

TEST_P(ImageFormatTest, LooksUpNamesAsDirectoriesDo) {
  use_disc(write_disc(GetParam(), lookup_disc(), dir_.path()));
  struct lookup {
    const char* name;
    result_t result;  // of a partial read of 4 bytes
    uint8_t first;
  } cases[] = {
      {"RESULT.PRG", 4, pattern(1, 1)[0]},
      {"result.prg", 4, pattern(1, 1)[0]},
      {"LOWER.PRG", 1, 'l'},
      {"NOVERSION.DAT", 1, 'n'},
      {"noversion.dat", 1, 'n'},
      {"Both.Bin", 1, 'a'},  // the exact name wins
      {"BOTH.BIN", 1, 'b'},  // else the least name that matches
      {"COMMON", 1, 'c'},
      {"EMPTY.DAT", 0, 0xEE},
      {"DIR.DAT", -1, 0xEE},
      {"LOWER.PR", -1, 0xEE},
      {"RESULT.PRG;2", -1, 0xEE},
  };
  for (const lookup& c : cases) {
    SCOPED_TRACE(c.name);
    std::string printed;
    EXPECT_EQ(read(c.name, 1, 4, 0, &printed), c.result);
    EXPECT_EQ(buffer_[0], c.first);
    EXPECT_EQ(printed, c.result < 0 ? not_found(c.name) : "");
  }
}

TEST_P(ImageFormatTest, ReadsAtOffsetsAcrossSectorBoundaries) {
  const bytes big = pattern(kBigSize, 7);
  const bytes small = pattern(10, 8);
  use_disc(
      write_disc(GetParam(), build_iso({{"SMALL.DAT;1", small}, {"BIG.DAT;1", big}}), dir_.path()));
  struct block {
    uint8_t partial;
    int32_t length;
    int32_t offset;
    result_t result;
    int32_t got;  // bytes that must have come
  } cases[] = {
      {0, 2, 2047, 0, 2},
      {0, 3000, 1000, 0, 3000},
      {0, 2048, 4096, 0, 2048},
      {0, static_cast<int32_t>(kBigSize), 0, 0, static_cast<int32_t>(kBigSize)},
      {1, 400, 6000, 244, 244},
      {0, 400, 6000, -601, 244},
      {1, 10, static_cast<int32_t>(kBigSize), 0, 0},
      {1, 10, 1 << 30, 0, 0},
      {0, 0, 0, 0, 0},
  };
  for (const block& c : cases) {
    SCOPED_TRACE(::testing::Message() << "partial " << int{c.partial} << " length " << c.length
                                      << " offset " << c.offset);
    EXPECT_EQ(read("BIG.DAT", c.partial, c.length, c.offset), c.result);
    EXPECT_TRUE(std::equal(buffer_.begin(), buffer_.begin() + c.got, big.begin() + c.offset));
    EXPECT_TRUE(std::all_of(buffer_.begin() + c.got, buffer_.end(), [](uint8_t b) {
      return b == 0xEE;
    })) << "bytes past the block were written";
  }
  // A neighbour's sectors never leak into a short file.
  EXPECT_EQ(read("SMALL.DAT", 1, 4000, 0), 10);
  EXPECT_TRUE(std::equal(small.begin(), small.end(), buffer_.begin()));
  EXPECT_EQ(buffer_[10], 0xEE);
}

// An image, and the track files its cue sheet names, in a folder whose name
// is beyond ASCII.
TEST_P(ImageFormatTest, ImagesInFoldersOfAnyName) {
  for (const char* folder_name : testing_support::kWideFolderNames) {
    SCOPED_TRACE(folder_name);
    const std::filesystem::path folder = dir_.path() / platform_path(folder_name);
    std::filesystem::create_directory(folder);
    use_disc(write_disc(GetParam(), lookup_disc(), folder));
    EXPECT_EQ(read("RESULT.PRG", 1, 4, 0), 4);
    EXPECT_EQ(buffer_[0], pattern(1, 1)[0]);
    EXPECT_EQ(read("LOWER.PRG", 1, 4, 0), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageFormatTest, ::testing::ValuesIn(kAllFormats),
                         [](const auto& info) { return std::string(format_name(info.param)); });

// Images made by an independent mastering tool from a folder read back as
// the folder's files.
TEST_F(ImageTest, MasteredImagesGiveTheFolderFiles) {
  if (mastering_tool().empty())
    GTEST_SKIP() << "genisoimage or xorriso not found: no second mastering tool";
  temp_dir folder;
  const std::map<std::string, bytes> files = {
      {"RESULT.PRG", pattern(7000, 1)},
      {"common.dat", pattern(5 * kSector + 17, 2)},
      {"MENUEN.BIN", pattern(kSector, 3)},
      {"EMPTY.PNB", {}},
  };
  for (const auto& [name, data] : files) write_file(folder / name, data);
  // Plain ISO 9660 names, and names with Rock Ridge and Joliet records beside them.
  const bytes plain = make_iso(folder.path());
  const bytes extended = make_iso(folder.path(), {"-R", "-J"});
  for (const auto& [iso, format] :
       {std::pair{&plain, disc_format::iso}, std::pair{&plain, disc_format::raw_mode2},
        std::pair{&extended, disc_format::cue_one_file}}) {
    SCOPED_TRACE(format_name(format));
    temp_dir images;
    use_disc(write_disc(format, *iso, images.path()));
    for (const auto& [name, data] : files) {
      SCOPED_TRACE(name);
      const int32_t size = static_cast<int32_t>(data.size());
      ASSERT_EQ(read(name, 1, size + 100, 0), size);
      EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer_.begin()));
      if (size > 4000) {
        ASSERT_EQ(read(name, 0, 3000, size - 3000), 0);
        EXPECT_TRUE(std::equal(data.end() - 3000, data.end(), buffer_.begin()));
      }
    }
  }
}

}  // namespace
