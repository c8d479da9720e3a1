// CHD files that are damaged or of a kind not read: each refused with its
// reason, the game file then unreadable (damage) or not found (a kind not
// read); and the writer's files that are whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "disc/formats/image_kinds.h"
#include "disc/formats/image_open.h"
#include "support/chd_writer.h"
#include "support/image_fixture.h"
#include "support/run.h"
#include "support/text.h"

using namespace disc_builder;
using namespace image_test;
using chd_writer::get_be;
using chd_writer::put_be;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kPvdHunk = 16;  // with one frame per hunk

bytes small_iso() { return build_iso({{"RESULT.PRG;1", pattern(5000, 7)}}); }

#ifdef TESK_CHD

constexpr source_outcome kRead = source_outcome::opened;
constexpr source_outcome kNotRead = source_outcome::not_disc;
constexpr source_outcome kDamaged = source_outcome::unreadable;

struct hostile_case {
  const char* name;
  chd_writer::options options;
  std::function<void(bytes&)> damage;
  source_outcome outcome;
  const char* reason;  // a part of open_disc's reason when the file is not read
};

void set_codec_slot(bytes& f, int slot, const char* tag) {
  put_be(f, chd_writer::kCompressorsField + 4 * slot, get_be(bytes(tag, tag + 4), 0, 4), 4);
}

uint64_t map_at(const bytes& f) { return get_be(f, chd_writer::kMapOffsetField, 8); }

// The map's length field, in bytes after the 16-byte map header.
void set_map_length(bytes& f, uint64_t length) {
  f.resize(std::max<size_t>(f.size(), map_at(f) + 16 + length));
  put_be(f, map_at(f), length, 4);
}

const hostile_case kCases[] = {
    {"whole_cdzs", {"cdzs"}, nullptr, kRead, nullptr},
    {"whole_cdzl_map_first", {"cdzl", true}, nullptr, kRead, nullptr},
    {"truncated_header", {}, [](bytes& f) { f.resize(100); }, kDamaged, "CHD header is cut off"},
    {"version_4",
     {},
     [](bytes& f) { put_be(f, chd_writer::kVersionField, 4, 4); },
     kNotRead,
     "CHD version 4 is not supported"},
    {"hard_disk",
     {},
     [](bytes& f) { put_be(f, chd_writer::kUnitBytesField, 512, 4); },
     kNotRead,
     "CHD is a hard-disk image, not a CD"},
    {"parent_in_header",
     {},
     [](bytes& f) { f[chd_writer::kParentField + 19] = 1; },
     kNotRead,
     "CHD needs a parent file"},
    {"parent_in_map", {.parent_hunk = 3}, nullptr, kNotRead, "CHD needs a parent file"},
    {"huge_hunk_size",
     {},
     [](bytes& f) { put_be(f, chd_writer::kHunkBytesField, 2448u * 1024, 4); },
     kNotRead,
     "impossible hunk size"},
    // Codecs named in slots that no hunk uses are no reason to refuse.
    {"unknown_codec_unused", {}, [](bytes& f) { set_codec_slot(f, 1, "abcd"); }, kRead, nullptr},
    {"generic_codec_unused", {}, [](bytes& f) { set_codec_slot(f, 2, "huff"); }, kRead, nullptr},
    {"unknown_codec_used",
     {},
     [](bytes& f) {
       set_codec_slot(f, 0,
                      "ab\x01"
                      "d");
     },
     kDamaged,
     "CHD hunk 16 uses an unknown codec 'ab?d'"},
    {"chdman_codec_not_decoded",
     {},
     [](bytes& f) { set_codec_slot(f, 0, "avhu"); },
     kDamaged,
     "CHD hunk 16 uses the codec 'avhu', which this build does not decode"},
    {"wrong_map_crc",
     {},
     [](bytes& f) { f[map_at(f) + 10] ^= 0x40; },
     kDamaged,
     "CRC does not match"},
    {"map_past_end",
     {},
     [](bytes& f) { put_be(f, map_at(f), 1u << 30, 4); },
     kDamaged,
     "map is cut off"},
    {"map_longer_than_hunks_need",
     {},
     [](bytes& f) { set_map_length(f, 16 + 6 * get_be(f, 32, 8) / 2448 + 1); },
     kDamaged,
     "longer than its hunks can need"},
    {"map_stream_cut", {}, [](bytes& f) { f.resize(map_at(f) + 20); }, kDamaged, "map is cut off"},
    {"hunk_offset_past_end",
     {},
     [](bytes& f) { put_be(f, map_at(f) + 4, f.size(), 6); },
     kDamaged,
     "past the end of the file"},
    {"last_hunk_cut_off",
     {.map_first = true},
     [](bytes& f) { f.resize(f.size() - 5); },
     kDamaged,
     "past the end of the file"},
    {"hunk_decodes_short", {"cdzs", false, kPvdHunk}, nullptr, kDamaged, "CHD hunk 16 is damaged"},
    {"hunk_decodes_long",
     {"cdzl", false, -1, kPvdHunk},
     nullptr,
     kDamaged,
     "CHD hunk 16 is damaged"},
    {"no_track_list",
     {},
     [](bytes& f) { put_be(f, 48, 0, 8); },
     kNotRead,
     "CHD holds no CD track list"},
    {"metadata_loops",
     {},
     [](bytes& f) {
       put_be(f, 124, 0x58585858, 4);  // an entry of another kind, then itself again
       put_be(f, 124 + 8, 124, 8);
     },
     kNotRead,
     "metadata is damaged"},
};

void PrintTo(const hostile_case& c, std::ostream* os) { *os << c.name; }

class ChdHostileTest : public ImageTest, public ::testing::WithParamInterface<hostile_case> {};

TEST_P(ChdHostileTest, RefusesWithItsReason) {
  const hostile_case& c = GetParam();
  if (const std::string why = chd_writer::missing_codec(c.options.codec); !why.empty())
    GTEST_SKIP() << why;
  bytes file = chd_writer::write_chd(chd_writer::from_iso(small_iso(), 1), c.options);
  if (c.damage) c.damage(file);
  const fs::path path = dir_ / "disc.chd";
  testing_support::write_file(path, file);
  disc_image disc;
  std::string why;
  EXPECT_EQ(open_disc_text(path, &disc, &why), c.outcome) << why;
  use_disc(path);
  std::string printed;
  const result_t r = read("RESULT.PRG", 0, 5000, 0, &printed);
  if (c.outcome == kRead) {
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(std::equal(buffer_.begin(), buffer_.begin() + 5000, pattern(5000, 7).begin()));
    return;
  }
  EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  if (c.outcome == kDamaged) {
    // A read failure, unreported here as every read failure is; never "not found".
    EXPECT_EQ(r, -601);
    EXPECT_EQ(printed, "");
  } else {
    EXPECT_EQ(r, -1);
    EXPECT_EQ(printed, not_found("RESULT.PRG"));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ChdHostileTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Writes path as a CHD image of the small disc whose hunk after the first
// sector of RESULT.PRG is cut short; returns that hunk's number.
uint32_t write_chd_damaged_in_result(const fs::path& path) {
  const bytes iso = small_iso();
  const uint32_t file_hunk =
      static_cast<uint32_t>(get_be(iso, record_of(iso, "RESULT.PRG;1") + 6, 4));
  chd_writer::options o;
  o.short_hunk = static_cast<int>(file_hunk) + 1;
  testing_support::write_file(path, chd_writer::write_chd(chd_writer::from_iso(iso, 1), o));
  return file_hunk + 1;
}

// A damaged hunk that the volume does not need at open fails the read that
// needs it, not the open.
TEST_F(ImageTest, DamagedHunkInAFileFailsItsRead) {
  const fs::path path = dir_ / "disc.chd";
  write_chd_damaged_in_result(path);
  use_disc(path);
  EXPECT_EQ(read("RESULT.PRG", 0, 2048, 0), 0);
  EXPECT_EQ(read("RESULT.PRG", 0, 5000, 0), -601);
  EXPECT_EQ(read("RESULT.PRG", 1, 5000, 0), -601);
}

// On the command line the damage is a failure of each picture it keeps from
// being made, naming the source, the picture, the game file and the hunk, in
// the messages' language.
TEST_F(ImageTest, CommandLineNamesTheDamagedHunk) {
  const uint32_t damaged_hunk = write_chd_damaged_in_result(dir_ / "disc.chd");
  const struct {
    std::vector<std::string> env;
    std::string damage;
  } languages[] = {
      {{}, "CHD hunk %u is damaged: damaged compressed data"},
      {{"LC_ALL=", "LC_MESSAGES=", "LANG=ja_JP.UTF-8"},
       "CHD のハンク %u が壊れています: 圧縮データが壊れています"},
  };
  for (const auto& language : languages) {
    SCOPED_TRACE(language.damage);
    const testing_support::run_result run = testing_support::run_program(
        TESK_EXE, "", dir_.path(), language.env, {"-g", "1", "-o", "out", "disc.chd"});
    EXPECT_EQ(run.status, 1);
    std::string damage = language.damage;
    damage.replace(damage.find("%u"), 2, std::to_string(damaged_hunk));
    std::string lines;
    for (int picture = 1; picture <= 4; ++picture)
      lines += "disc.chd: RESULT" + std::to_string(picture) + ".BMP: RESULT.PRG: " + damage + "\n";
    // Japanese is UTF-8 where the locale is installed, Shift_JIS otherwise.
    EXPECT_TRUE(run.err == lines || run.err == testing_support::sjis(lines)) << run.err;
    EXPECT_EQ(run.err.find("not found"), std::string::npos) << run.err;
  }
}

// Why a whole source fails, in Japanese under a Japanese locale: a damaged
// image, and a cue sheet that is no disc.
TEST_F(ImageTest, CommandLineNamesWhyASourceFailsInJapanese) {
  const bytes iso = small_iso();
  bytes damaged_map = chd_writer::write_chd(chd_writer::from_iso(iso, 1));
  damaged_map[map_at(damaged_map) + 10] ^= 0x40;
  testing_support::write_file(dir_ / "map.chd", damaged_map);
  const std::string sheet = "FILE \"x.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
  testing_support::write_file(dir_ / "x.cue", bytes(sheet.begin(), sheet.end()));
  const struct {
    const char* source;
    std::string line;
  } sources[] = {
      {"map.chd",
       "map.chd: ディスクイメージが壊れています: CHD のマップが壊れています: CRC が合いません\n"},
      {"x.cue",
       "x.cue: ディスクのフォルダーでもイメージでもありません。 cue シートのトラックファイル "
       "'x.bin' がありません\n"},
  };
  for (const auto& c : sources) {
    SCOPED_TRACE(c.source);
    const testing_support::run_result failed = testing_support::run_program(
        TESK_EXE, "", dir_.path(), {"LC_ALL=", "LC_MESSAGES=", "LANG=ja_JP.UTF-8"},
        {"-g", "1", "-o", "out", c.source});
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.err == c.line || failed.err == testing_support::sjis(c.line)) << failed.err;
  }
}

// A source that is damaged where every lookup reads (its map, the hunk of
// its volume descriptor) fails as such on the command line: never as a
// missing file, nor as a source that is no disc.
TEST_F(ImageTest, CommandLineNamesADamagedSource) {
  const bytes iso = small_iso();
  struct damage_case {
    const char* name;
    chd_writer::options options;
    std::function<void(bytes&)> damage;
    std::string line;
  } cases[] = {
      {"hunk_of_the_volume_descriptor",
       {.short_hunk = static_cast<int>(kPvdHunk)},
       nullptr,
       "disc.chd: CHD hunk 16 is damaged: damaged compressed data\n"},
      {"map",
       {},
       [](bytes& f) { f[map_at(f) + 10] ^= 0x40; },
       "disc.chd: CHD map is damaged: its CRC does not match\n"},
      {"cut_short",
       {},
       [](bytes& f) { f.resize(f.size() / 2); },
       "disc.chd: CHD map lies outside the file\n"},
  };
  for (const damage_case& c : cases) {
    SCOPED_TRACE(c.name);
    bytes file = chd_writer::write_chd(chd_writer::from_iso(iso, 1), c.options);
    if (c.damage) c.damage(file);
    testing_support::write_file(dir_ / "disc.chd", file);
    const testing_support::run_result run = testing_support::run_program(
        TESK_EXE, "", dir_.path(), {}, {"-g", "1", "-o", "out", "disc.chd"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("not found"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("not a disc"), std::string::npos) << run.err;
  }
}

#else

TEST_F(ImageTest, ChdIsRefusedWhenNotBuiltIn) {
  const fs::path path = dir_ / "disc.chd";
  testing_support::write_file(path, chd_writer::write_chd(chd_writer::from_iso(small_iso(), 1)));
  disc_image disc;
  std::string why;
  EXPECT_EQ(open_disc_text(path, &disc, &why), source_outcome::not_disc);
  EXPECT_EQ(why, "CHD support is not built in");
  EXPECT_STREQ(disc_image_kinds(), "ISO, BIN, CUE, MDS/MDF, CCD/IMG, NRG, CDI, ECM (no CHD)");
}

#endif

}  // namespace
