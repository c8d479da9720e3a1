// The older image formats through the built tool (every picture group gives
// what the sample disc's folder gives), and the test writers checked by the
// independent converters that Debian packages.
#include <gtest/gtest.h>

#include "support/disc_builder.h"
#include "support/group_run.h"
#include "support/image_writers.h"
#include "support/run.h"

using namespace disc_builder;
using image_writers::kVariants;
using image_writers::variant;
using testing_support::read_file;
using testing_support::temp_dir;
namespace fs = std::filesystem;

namespace {

#ifdef TESK_SAMPLE_DISC_EXE
// Runs the built tool on the sample disc's folder once per answer string for the whole suite, and
// keeps each outcome under its answers. Each test then writes the same ISO as one image variant,
// runs the same answers on it and expects an equal outcome.
class SampleVariantTest : public ::testing::TestWithParam<variant> {
protected:
  static void SetUpTestSuite() {
    work_ = new temp_dir;
    disc_ = new fs::path;
    // Must come before the reference runs: besides returning the ISO's bytes, this call sets
    // *disc_, the path those runs read.
    iso_ = new bytes(sample_iso(work_->path(), disc_));
    for (const char* answers : kAnswers) reference_[answers] = run_group(answers, *disc_);
  }
  static void TearDownTestSuite() {
    delete iso_;
    delete disc_;
    delete work_;
    reference_.clear();
  }
  // Each entry is both the input given to a run and the key of its outcome in reference_. The
  // map's keys are std::string, so lookup goes by content, not by pointer.
  static constexpr const char* kAnswers[] = {"q\n1\n", "q\n2\n", "q\n3\n", "q\n4\n"};
  static inline temp_dir* work_ = nullptr;
  static inline fs::path* disc_ = nullptr;
  static inline bytes* iso_ = nullptr;
  static inline std::map<std::string, run_outcome> reference_;
};

TEST_P(SampleVariantTest, GivesThePicturesOfTheIso) {
  temp_dir folder;
  const fs::path drive = image_writers::write_variant(GetParam(), *iso_, folder.path());
  for (const char* answers : kAnswers) {
    SCOPED_TRACE(answers);
    const run_outcome& reference = reference_.at(answers);
    // Without this, a reference that wrote no files would match an image run that also wrote none.
    ASSERT_FALSE(reference.files.empty());
    const run_outcome r = run_group(answers, drive);
    EXPECT_EQ(r.out, reference.out);
    EXPECT_EQ(r.status, reference.status);
    EXPECT_TRUE(r.files == reference.files);
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, SampleVariantTest, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

// --check-ecm finds a changed payload byte, which the index alone cannot see.
TEST(CheckEcmTest, FindsDamageInThePayload) {
  temp_dir work;
  fs::path disc;
  const bytes iso = sample_iso(work.path(), &disc);
  for (const variant& v : kVariants) {
    if (v.kind != image_writers::family::ecm) continue;
    SCOPED_TRACE(v.name);
    temp_dir folder;
    const fs::path image = image_writers::write_variant(v, iso, folder.path());
    bytes data = read_file(image);
    // XOR flips a single bit, so the byte is sure to change (0x00 becomes 0x40, 0x41 becomes 0x01)
    // and the file keeps its length.
    data[data.size() / 2] ^= 0x40;
    testing_support::write_file(image, data);
    // The same damaged image is run both ways: without the option the tool ends with status 0 and
    // no mismatch message, with it status 1 and the message.
    for (bool check : {false, true}) {
      SCOPED_TRACE(check);
      std::vector<std::string> args = {"-q", "-g", "1", "-o", "out", image.string()};
      if (check) args.insert(args.begin(), "--check-ecm");
      const auto r = testing_support::run_program(TESK_EXE, "", folder.path(), {}, args);
      EXPECT_EQ(r.status, check ? 1 : 0) << r.err;
      EXPECT_EQ(r.err.find("ECM checksum mismatch") != std::string::npos, check) << r.err;
    }
  }
}
#endif

// An independent converter run on a written image; its ISO must be the one
// the image was written from.
struct converter {
  const char* program;
  const char* package;
  // Whether it reads the variant, and the arguments for it (input, output).
  bool (*reads)(const variant&);
  // A plain function pointer, like reads: the lambdas in the table convert to it only because they
  // capture nothing.
  std::vector<std::string> (*args)(const fs::path& input, const fs::path& output);
  // The test passes this name, joined to its folder, to args as the output and then looks for the
  // result there, so args must hand it on to the program.
  const char* output;  // the file it writes, in the output's folder
};

// True for images whose conversion can be compared with the source ISO as a whole: not ECM, no
// audio track, and no separate file per track.
bool one_data_track(const variant& v) {
  return v.kind != image_writers::family::ecm && v.tracks == image_writers::audio::none &&
         !v.file_per_track;
}

const converter kConverters[] = {
    // It knows no 2368-byte frames (it writes an empty ISO for them).
    {"iat", "iat", [](const variant& v) { return one_data_track(v) && v.stride != 2368; },
     [](const fs::path& in, const fs::path& out) {
       return std::vector<std::string>{in.string(), out.string()};
     },
     "out.iso"},
    {"ccd2iso", "ccd2iso",
     [](const variant& v) { return v.kind == image_writers::family::ccd && one_data_track(v); },
     [](const fs::path& in, const fs::path& out) {
       return std::vector<std::string>{in.string(), out.string()};
     },
     "out.iso"},
    // It takes mode 1's user data offset whatever the sectors say.
    {"mdf2iso", "mdf2iso",
     [](const variant& v) {
       return v.kind == image_writers::family::mds && v.stride == 2352 && v.mode == 1 &&
              one_data_track(v);
     },
     [](const fs::path& in, const fs::path& out) {
       return std::vector<std::string>{in.string(), out.string()};
     },
     "out.iso"},
};

void PrintTo(const converter& c, std::ostream* os) { *os << c.program; }

class ConverterTest : public ::testing::TestWithParam<converter> {};

TEST_P(ConverterTest, GivesTheIsoTheImageWasWrittenFrom) {
  const converter& c = GetParam();
  // Built here because this test is compiled without the sample disc too. Neither file size is a
  // multiple of the sector size, so the padding after a file's end is compared as well.
  const bytes iso =
      build_iso({{"BIG.DAT;1", pattern(5 * kSector + 300, 7)}, {"RESULT.PRG;1", pattern(700, 1)}});
  const fs::path program = testing_support::find_program(c.program);
  if (program.empty())
    GTEST_SKIP() << c.program << " is not installed (Debian: " << c.package << ")";
  {
    for (const variant& v : kVariants) {
      if (!c.reads(v)) continue;
      SCOPED_TRACE(v.name);
      temp_dir folder;
      image_writers::write_variant(v, iso, folder.path());
      std::vector<std::string> argv{program.string()};
      // The input is the variant's data file, not the path write_variant returns. For iat, argv
      // becomes the program, the data file and out.iso.
      for (const std::string& a :
           c.args(image_writers::data_file(v, folder.path()), folder / c.output))
        argv.push_back(a);
      // The exit status is not checked; the verdict rests on the output file existing and on its
      // bytes.
      const auto ran = run_command(argv, folder.path());
      ASSERT_TRUE(fs::exists(folder / c.output)) << ran.out << ran.err;
      const bytes got = read_file(folder / c.output);
      // Used only in the failure message. If one file is a prefix of the other, it stops at the
      // shorter length: 4096 matching bytes out of 6144 give 4096.
      size_t diff = 0;
      while (diff < got.size() && diff < iso.size() && got[diff] == iso[diff]) ++diff;
      EXPECT_TRUE(got == iso) << "size " << got.size() << " of " << iso.size()
                              << ", first difference at " << diff;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Converters, ConverterTest, ::testing::ValuesIn(kConverters),
                         [](const auto& info) { return std::string(info.param.program); });

// The raw sectors that the ECM files are made from, as BIN/CUE for bchunk.
TEST(BchunkTest, GivesTheIsoOfTheRawSectors) {
  const fs::path program = testing_support::find_program("bchunk");
  if (program.empty()) GTEST_SKIP() << "bchunk is not installed (Debian: bchunk)";
  const bytes iso = build_iso({{"BIG.DAT;1", pattern(5 * kSector + 300, 7)}});
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    temp_dir folder;
    testing_support::write_file(folder / "disc.bin", image_writers::raw_sectors(iso, mode));
    // The mode in the sheet must match the one the raw sectors were made with; for mode 2 the
    // track line reads "TRACK 01 MODE2/2352".
    testing_support::write_text(folder / "disc.cue",
                                std::string("FILE \"disc.bin\" BINARY\n  TRACK 01 MODE") +
                                    (mode == 1 ? "1" : "2") + "/2352\n    INDEX 01 00:00:00\n");
    // The names are relative, so the program must run in the test's folder. bchunk adds the
    // two-digit track number and the extension to the base name, hence out01.iso.
    run_command({program.string(), "disc.bin", "disc.cue", "out"}, folder.path());
    ASSERT_TRUE(fs::exists(folder / "out01.iso"));
    EXPECT_TRUE(read_file(folder / "out01.iso") == iso);
  }
}

}  // namespace
