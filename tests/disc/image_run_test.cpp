// The built executable with drive q: naming a disc image.
#include <gtest/gtest.h>

#include "support/disc_builder.h"
#include "support/group_run.h"
#include "support/run.h"
#include "support/text.h"

using namespace disc_builder;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

TEST(ImageRunTest, FileMissingFromAnImageIsReportedAsFromAFolder) {
  const bytes iso = build_iso({{"README.TXT;1", {'r'}}});
  const std::string expected =
      drive_prompt_text() + menu_text() + error_line(-201, "q:\\RESULT.PRG");
  for (disc_format format : kAllFormats) {
    SCOPED_TRACE(format_name(format));
    temp_dir discs;
    run_outcome r = run_group("q\n1\n", write_disc(format, iso, discs.path()));
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(r.files.empty());
  }
  // A file that is no image at all.
  temp_dir discs;
  write_file(discs / "notes.txt", pattern(100000, 3));
  run_outcome r = run_group("q\n1\n", discs / "notes.txt");
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.status, 255);
}

// An image whose root directory lies past its end is damaged, not a disc
// without the file: the dialogue shows its read failure.
TEST(ImageRunTest, DamagedImageIsAReadFailureNotAMissingFile) {
  bytes iso = build_iso({{"RESULT.PRG;1", pattern(5000, 7)}});
  put_both_endian(iso, kPvdSector * kSector + 156 + 2, 0x00100000);
  const std::string expected = drive_prompt_text() + menu_text() + error_line(-601, "fread_chk");
  for (disc_format format : kAllFormats) {
    SCOPED_TRACE(format_name(format));
    temp_dir discs;
    const run_outcome r = run_group("q\n1\n", write_disc(format, iso, discs.path()));
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(r.files.empty());
  }
}

#ifdef TESK_SAMPLE_DISC_EXE
// Every picture group taken from images of the sample disc gives exactly the
// console output, exit status and files of the run on its folder.
TEST(ImageRunTest, SampleDiscImagesGiveWhatTheFolderGives) {
  temp_dir work;
  fs::path disc;
  const bytes iso = sample_iso(work.path(), &disc);
  std::vector<std::pair<std::string, fs::path>> drives;
  for (disc_format format : {disc_format::iso, disc_format::raw_mode1, disc_format::cue_one_file,
                             disc_format::cue_per_track}) {
    const fs::path folder = work / format_name(format);
    fs::create_directory(folder);
    drives.emplace_back(format_name(format), write_disc(format, iso, folder));
  }
  if (!mastering_tool().empty()) {
    const fs::path folder = work / "mastered";
    fs::create_directory(folder);
    drives.emplace_back("mastered", write_disc(disc_format::raw_mode2, make_iso(disc), folder));
  }

  for (const char* answers : {"q\n1\n", "q\n2\n", "q\n3\n", "q\n4\n"}) {
    SCOPED_TRACE(answers);
    const run_outcome reference = run_group(answers, disc);
    EXPECT_FALSE(reference.files.empty());
    for (const auto& [name, drive] : drives) {
      SCOPED_TRACE(name);
      const run_outcome r = run_group(answers, drive);
      EXPECT_EQ(r.out, reference.out);
      EXPECT_EQ(r.status, reference.status);
      EXPECT_TRUE(r.files == reference.files);
    }
  }
}
#endif

}  // namespace
