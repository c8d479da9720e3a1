// End to end: the sample disc generator's output through tesk-extract, every
// picture read back by an independent BMP reader and compared dot for dot
// with what the generator drew.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

#include "sample_pictures.h"
#include "support/bmp_check.h"
#include "support/run.h"
#include "support/text.h"

namespace {

namespace fs = std::filesystem;
using testing_support::bytes;
using testing_support::read_file;
using testing_support::rgb;
using testing_support::run_program;
using testing_support::run_result;
using testing_support::temp_dir;

// Runs make-sample-disc DIR in cwd.
run_result make_disc(const fs::path& dir, const fs::path& cwd) {
  return run_program(TESK_SAMPLE_DISC_EXE, "", cwd, {}, {dir.string()});
}

std::map<std::string, bytes> files_in(const fs::path& dir) {
  std::map<std::string, bytes> files;
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] = read_file(entry.path());
  return files;
}

const sample_picture& picture(const std::string& file) {
  for (const sample_picture& p : sample_pictures())
    if (p.file == file) return p;
  throw std::runtime_error("no sample picture " + file);
}

uint32_t le32(const bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}

class SampleDisc : public testing::Test {
protected:
  static void SetUpTestSuite() {
    root_ = new temp_dir;
    disc_ = root_->path() / "new" / "disc";  // neither folder exists yet
    made_ = make_disc(disc_, root_->path());
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }

  static temp_dir* root_;
  static fs::path disc_;
  static run_result made_;
};

temp_dir* SampleDisc::root_ = nullptr;
fs::path SampleDisc::disc_;
run_result SampleDisc::made_;

class SampleGroup : public SampleDisc, public testing::WithParamInterface<int> {};

TEST_P(SampleGroup, WritesEveryPictureAsDrawn) {
  ASSERT_EQ(made_.status, 0) << made_.err;
  const int entry = GetParam();
  temp_dir out;
  const run_result run = testing_support::run_tool("q\n" + std::to_string(entry) + "\n", out.path(),
                                                   {"TESK_DRIVE_Q=" + disc_.string()});

  std::string transcript = testing_support::drive_prompt_text() + testing_support::menu_text();
  for (const std::string& file : sample_group(entry)) transcript += "done > " + file + "\n";
  EXPECT_EQ(run.out, transcript);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);

  std::map<std::string, bytes> written = files_in(out.path());
  ASSERT_EQ(written.size(), sample_group(entry).size());
  for (const std::string& file : sample_group(entry)) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(written.count(file));
    const sample_picture& want = picture(file);
    const bytes& bmp = written[file];
    // The depth and the whole colour table, used entries or not.
    ASSERT_GE(bmp.size(), 54 + want.colour_table.size());
    EXPECT_EQ(bmp[28], want.bits);
    EXPECT_EQ(le32(bmp, 10), 54 + want.colour_table.size());
    EXPECT_EQ(bytes(bmp.begin() + 54, bmp.begin() + 54 + want.colour_table.size()),
              want.colour_table);

    uint32_t width = 0, height = 0;
    std::vector<rgb> pixels;
    std::string mode, error;
    ASSERT_TRUE(
        testing_support::read_bmp_pixels(out / file, &width, &height, &pixels, &mode, &error))
        << error;
    ASSERT_EQ(width, want.width);
    ASSERT_EQ(height, want.height);
    EXPECT_EQ(mode, "P");
    size_t wrong = 0, first_wrong = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
      const uint8_t* c = &want.colour_table[4 * size_t{want.indices[i]}];
      if (pixels[i] != rgb{c[2], c[1], c[0]} && wrong++ == 0) first_wrong = i;
    }
    EXPECT_EQ(wrong, 0u) << "first at x " << first_wrong % width << ", y " << first_wrong / width;
  }
}

INSTANTIATE_TEST_SUITE_P(MenuEntries, SampleGroup, testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "entry_" + std::to_string(info.param); });

TEST_F(SampleDisc, SameTreeEveryRun) {
  ASSERT_EQ(made_.status, 0) << made_.err;
  const std::map<std::string, bytes> first = files_in(disc_);
  temp_dir again;  // exists and is empty
  const run_result second = make_disc(again.path(), root_->path());
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(files_in(again.path()), first);

  // A folder holding an earlier sample disc is rewritten, even with a file missing.
  fs::remove(again / "SAVE.CGB");
  testing_support::write_file(again / "COMMON.DAT", {0});
  const run_result third = make_disc(again.path(), root_->path());
  ASSERT_EQ(third.status, 0) << third.err;
  EXPECT_EQ(files_in(again.path()), first);
}

TEST_F(SampleDisc, RefusesAFolderWithOtherFiles) {
  temp_dir used;
  testing_support::write_file(used / "RESULT.PRG", {9});
  testing_support::write_file(used / "KEEP.TXT", {1, 2, 3});
  const run_result run = make_disc(used.path(), root_->path());
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("other files"), std::string::npos) << run.err;
  // Nothing is written, not even the files of the disc's own names.
  EXPECT_EQ(files_in(used.path()),
            (std::map<std::string, bytes>{{"KEEP.TXT", {1, 2, 3}}, {"RESULT.PRG", {9}}}));

  // A file in place of the folder, and no folder at all, are refused too.
  EXPECT_NE(make_disc(used / "KEEP.TXT", root_->path()).status, 0);
  EXPECT_NE(run_program(TESK_SAMPLE_DISC_EXE, "", root_->path()).status, 0);
}

// Help goes to standard output; an option or a missing, empty or second
// folder is a usage error; none of them writes anything.
TEST(SampleDiscTool, HelpAndUsageErrors) {
  struct usage_case {
    std::vector<std::string> args;
    int status;
    const char* out;  // a part of standard output, or of standard error when failing
  };
  const usage_case cases[] = {
      {{"--help"}, 0, "usage: make-sample-disc DIR"},
      {{"-h"}, 0, "usage: make-sample-disc DIR"},
      {{"disc", "--help"}, 0, "usage: make-sample-disc DIR"},
      {{"-x"}, 2, "unknown option -x"},
      {{"--disc"}, 2, "unknown option --disc"},
      {{"-"}, 2, "unknown option -"},
      {{"disc", "-v"}, 2, "unknown option -v"},
      {{}, 2, "missing folder"},
      {{""}, 2, "empty folder name"},
      {{"one", "two"}, 2, "extra argument two"},
  };
  for (const usage_case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    temp_dir cwd;
    const run_result r = run_program(TESK_SAMPLE_DISC_EXE, "", cwd.path(), {}, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.out), std::string::npos) << r.out << r.err;
    if (c.status != 0) {
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find("Try 'make-sample-disc --help'"), std::string::npos);
    }
    EXPECT_TRUE(fs::is_empty(cwd.path()));
  }
}

// Mirrored copies are named by flip flags wherever the data size lets the
// extractor read them as such: a value whose character would start past the
// data. Counted from the maps as stored, after the bank and the lowest
// character number are taken off as the extractor does.
TEST_F(SampleDisc, MapsNameMirroredCharactersByFlags) {
  ASSERT_EQ(made_.status, 0) << made_.err;
  struct maps_case {
    const char* file;
    size_t entries;
    uint32_t data_size;
  };
  for (const maps_case& c :
       {maps_case{"ENDING.PNB", 2048, 360704}, maps_case{"MENUEN.BIN", 1024, 152832},
        maps_case{"MENUBK2.BIN", 1024, 88064}}) {
    SCOPED_TRACE(c.file);
    const bytes data = read_file(disc_ / c.file);
    std::vector<uint32_t> numbers;
    for (size_t i = 0; i < c.entries; ++i)
      numbers.push_back((data[2 * i] << 8 | data[2 * i + 1]) & 0x0FFF);
    const uint32_t lowest = *std::min_element(numbers.begin(), numbers.end());
    size_t flagged = 0;
    for (uint32_t n : numbers) flagged += (n - lowest) * 128 > c.data_size;
    EXPECT_GT(flagged, 0u);
  }
}

}  // namespace
