// CHD files made by chdman from the sample disc (every CD codec, hunks of 1
// to 32 frames, data tracks of each kind, audio tracks around them) and by
// the test writer (cdzs): every picture group gives what the folder gives.
#include <gtest/gtest.h>

#include "support/chd_writer.h"
#ifdef TESK_CHD
#include "disc/formats/image_open.h"
#include "disc/sectors/cd_parity.h"
#include "texts/reasons.h"
#endif
#include "support/disc_builder.h"
#include "support/group_run.h"

using namespace disc_builder;
using testing_support::temp_dir;
namespace fs = std::filesystem;

namespace {

#if defined(TESK_CHD) && defined(TESK_SAMPLE_DISC_EXE)

const char* const kGroups[] = {"q\n1\n", "q\n2\n", "q\n3\n", "q\n4\n"};

// The sample disc, its ISO image and the runs on its folder, made once.
struct sample {
  temp_dir work;
  fs::path disc;
  bytes iso;
  std::vector<run_outcome> reference;
};

sample& the_sample() {
  static sample* s = [] {
    auto* made = new sample;
    made->iso = sample_iso(made->work.path(), &made->disc);
    for (const char* answers : kGroups) made->reference.push_back(run_group(answers, made->disc));
    return made;
  }();
  return *s;
}

// The source that chdman reads: an ISO image, or a cue sheet of raw tracks.
enum class source {
  iso,
  mode1,
  mode2,
  mode2_2336,  // mode 2 sectors without sync and header
  mode1_ecc,
  mode2_ecc,
  data_audio,
  audio_data,
  per_track
};

fs::path write_source(source kind, const fs::path& folder) {
  const bytes& iso = the_sample().iso;
  auto single = [&](disc_format format, const char* mode, bool parity = false) {
    write_disc(format, iso, folder);
    if (parity) {
      // Sectors whose parity is right, which chdman stores without it.
      bytes raw = testing_support::read_file(folder / "disc.bin");
      for (size_t at = 0; at < raw.size(); at += kRaw) cd_restore_parity(raw.data() + at);
      testing_support::write_file(folder / "disc.bin", raw);
    }
    const std::string sheet =
        std::string("FILE \"disc.bin\" BINARY\n  TRACK 01 ") + mode + "\n    INDEX 01 00:00:00\n";
    testing_support::write_file(folder / "disc.cue", bytes(sheet.begin(), sheet.end()));
    return folder / "disc.cue";
  };
  switch (kind) {
    case source::iso:
      return write_disc(disc_format::iso, iso, folder);
    case source::mode1:
      return single(disc_format::raw_mode1, "MODE1/2352");
    case source::mode2:
      return single(disc_format::raw_mode2, "MODE2/2352");
    case source::mode2_2336: {
      const fs::path sheet = single(disc_format::raw_mode2, "MODE2/2336");
      const bytes raw = testing_support::read_file(folder / "disc.bin");
      bytes cut;
      for (size_t at = 0; at < raw.size(); at += kRaw)
        cut.insert(cut.end(), raw.begin() + at + 16, raw.begin() + at + kRaw);
      testing_support::write_file(folder / "disc.bin", cut);
      return sheet;
    }
    case source::mode1_ecc:
      return single(disc_format::raw_mode1, "MODE1/2352", true);
    case source::mode2_ecc:
      return single(disc_format::raw_mode2, "MODE2/2352", true);
    case source::data_audio:
      return write_disc(disc_format::cue_one_file, iso, folder);
    case source::audio_data: {
      // The same sheet in upper case: chdman 0.251 takes lower-case keywords
      // for an empty disc and never ends.
      const fs::path sheet = write_disc(disc_format::cue_audio_first, iso, folder);
      const std::string text =
          "FILE \"mixed.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
          "  TRACK 02 MODE1/2352\n    INDEX 00 00:01:00\n    INDEX 01 00:01:05\n";
      testing_support::write_file(sheet, bytes(text.begin(), text.end()));
      return sheet;
    }
    case source::per_track:
      return write_disc(disc_format::cue_per_track, iso, folder);
  }
  return {};
}

void expect_like_folder(const fs::path& chd) {
  for (size_t g = 0; g < std::size(kGroups); ++g) {
    SCOPED_TRACE(kGroups[g]);
    const run_outcome& want = the_sample().reference[g];
    const run_outcome r = run_group(kGroups[g], chd);
    EXPECT_FALSE(want.files.empty());
    EXPECT_EQ(r.out, want.out);
    EXPECT_EQ(r.status, want.status);
    EXPECT_TRUE(r.files == want.files);
  }
}

struct chdman_case {
  const char* name;
  source kind;
  const char* codecs;
  int frames;
};

const chdman_case kCases[] = {
    {"iso_cdlz_8", source::iso, "cdlz", 8},
    {"iso_cdzl_1", source::iso, "cdzl", 1},
    {"iso_cdfl_4", source::iso, "cdfl", 4},
    {"iso_none_32", source::iso, "none", 32},
    {"mode1_cdlz_1", source::mode1, "cdlz", 1},
    {"mode1_cdfl_8", source::mode1, "cdfl", 8},
    {"mode1_none_4", source::mode1, "none", 4},
    {"mode1_cdzl_32", source::mode1, "cdzl", 32},
    {"mode2_cdzl_4", source::mode2, "cdzl", 4},
    {"mode2_cdlz_32", source::mode2, "cdlz", 32},
    {"mode2_cdfl_1", source::mode2, "cdfl", 1},
    {"mode2_none_8", source::mode2, "none", 8},
    {"mode2_2336_cdlz_8", source::mode2_2336, "cdlz", 8},
    {"mode1_parity_cdlz_8", source::mode1_ecc, "cdlz", 8},
    {"mode2_parity_cdzl_4", source::mode2_ecc, "cdzl", 4},
    {"data_then_audio_all_8", source::data_audio, "cdlz,cdzl,cdfl", 8},
    {"audio_then_data_cdfl_4", source::audio_data, "cdfl", 4},
    {"per_track_all_1", source::per_track, "cdlz,cdzl,cdfl", 1},
    // chdman's generic codecs over whole hunks.
    {"iso_zlib_8", source::iso, "zlib", 8},
    {"mode1_lzma_4", source::mode1, "lzma", 4},
    {"mode1_flac_8", source::mode1, "flac", 8},
    {"iso_flac_1", source::iso, "flac", 1},
    {"mode1_huff_8", source::mode1, "huff", 8},
    {"iso_huff_1", source::iso, "huff", 1},
};

void PrintTo(const chdman_case& c, std::ostream* os) { *os << c.name; }

class ChdReadTest : public ::testing::TestWithParam<chdman_case> {
protected:
  void SetUp() override {
    if (chd_writer::chdman().empty())
      GTEST_SKIP() << "mame-tools not found: no chdman to make CHD files";
  }
};

// A file whose codec this build does not decode fails, with that reason,
// at the first hunk read that uses it (the open when that hunk holds the
// volume descriptor), and the case is skipped.
TEST_P(ChdReadTest, GivesWhatTheFolderGives) {
  const chdman_case& c = GetParam();
  temp_dir folder;
  const fs::path chd = folder / "disc.chd";
  chd_writer::createcd(write_source(c.kind, folder.path()), chd, c.codecs, c.frames);
  if (const std::string why = chd_writer::missing_codec(c.codecs); !why.empty()) {
    disc_image disc;
    reason refused;
    if (open_disc(chd, &disc, &refused) != source_outcome::opened) {
      EXPECT_EQ(refused.id, reason_id::chd_hunk_codec_not_built) << reason_text(refused);
    }
    GTEST_SKIP() << why;
  }
  // Sectors with their parity must come back with it rebuilt.
  if (c.kind == source::mode1_ecc || c.kind == source::mode2_ecc) {
    EXPECT_TRUE(chd_writer::has_ecc_flags(chd));
  }
  expect_like_folder(chd);
}

INSTANTIATE_TEST_SUITE_P(Chdman, ChdReadTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// chdman cannot write cdzs: the writer recompresses a cdzl file's hunks. The
// same writer's cdzl output passes chdman's own verification, which checks
// the data and metadata against the recorded SHA-1s.
class ChdWriterTest : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    if (chd_writer::chdman().empty())
      GTEST_SKIP() << "mame-tools not found: no chdman to make CHD files";
    if (const std::string why = chd_writer::missing_codec(GetParam()); !why.empty())
      GTEST_SKIP() << why;
  }
};

TEST_P(ChdWriterTest, FilesReadAndVerify) {
  const std::string codec = GetParam();
  for (source kind : {source::iso, source::mode2}) {
    temp_dir folder;
    const fs::path made = folder / "made.chd";
    chd_writer::createcd(write_source(kind, folder.path()), made, "cdzl",
                         kind == source::iso ? 8 : 1);
    const fs::path chd = folder / (codec + ".chd");
    chd_writer::options o;
    o.codec = codec.c_str();
    testing_support::write_file(chd, chd_writer::write_chd(chd_writer::read_chd(made), o));
    expect_like_folder(chd);
    if (codec == "cdzl") {
      EXPECT_EQ(chd_writer::verify(chd), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, ChdWriterTest, ::testing::Values("cdzs", "cdzl"),
                         [](const auto& info) { return std::string(info.param); });

#endif

}  // namespace
