// Playlists whose sources are opened, and their CHD hunks decoded, ahead on
// the worker crew: every byte the tool writes (standard output and error,
// exit status, every file) is what the same run on one processor writes,
// where nothing is done ahead. The playlist mixes whole CHD files with
// damaged ones (a game file's hunk, the directory's hunk, the map, cut
// short), a missing line, sectors mended by their parity (in the directory
// and in a game file) and the other kinds of source.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "program/file_digest.h"
#include "support/chd_writer.h"
#include "support/disc_builder.h"
#include "support/image_writers.h"
#include "support/run.h"

namespace {

using disc_builder::bytes;
using testing_support::read_file;
using testing_support::run_result;
using testing_support::temp_dir;
using testing_support::write_file;
using testing_support::write_text;
namespace fs = std::filesystem;

#if defined(TESK_CHD) && defined(TESK_SAMPLE_DISC_EXE)

// The logical sector where the file's bytes begin in the image.
size_t sector_of(const bytes& iso, const bytes& file) {
  for (size_t at = 0; at + 2048 <= iso.size(); at += 2048)
    if (std::equal(file.begin(), file.begin() + 2048, iso.begin() + at)) return at / 2048;
  throw std::runtime_error("file not in the image");
}

// The root directory's sector, as the primary volume descriptor gives it.
size_t root_sector(const bytes& iso) {
  const size_t at = disc_builder::kPvdSector * 2048 + 156 + 2;
  return iso[at] | iso[at + 1] << 8 | iso[at + 2] << 16 | size_t{iso[at + 3]} << 24;
}

// Raw mode 1 sectors of iso with one byte changed in each sector listed,
// which their parity mends.
bytes mendable_raw(const bytes& iso, const std::vector<size_t>& sectors) {
  bytes raw = image_writers::raw_sectors(iso, 1);
  for (size_t s : sectors) raw[s * 2352 + 1024] ^= 0x01;
  return raw;
}

class ReadAheadRun : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    work_ = new temp_dir;
    fs::path disc;
    const bytes iso = disc_builder::sample_iso(work_->path(), &disc);
    const fs::path set = work_->path() / "set";
    fs::create_directories(set);
    const size_t file_sector = sector_of(iso, read_file(disc / "RESULT2.SCB"));
    const size_t root = root_sector(iso);
    std::vector<std::string> lines;
    const auto chd = [&](const char* name, uint32_t frames, chd_writer::options o = {},
                         void (*damage)(bytes&) = nullptr) {
      bytes file = chd_writer::write_chd(chd_writer::from_iso(iso, frames), o);
      if (damage != nullptr) damage(file);
      write_file(set / name, file);
      lines.push_back(name);
    };
    chd("good1.chd", 8);
    chd("game_file_hunk.chd", 8, {.short_hunk = static_cast<int>(file_sector / 8)});
    write_file(set / "iso1.iso", iso);
    lines.push_back("iso1.iso");
    chd("good2.chd", 4);
    // One frame a hunk: the directory's hunk is not the volume descriptor's.
    chd("directory_hunk.chd", 1, {.short_hunk = static_cast<int>(root)});
    write_file(set / "mended.bin", mendable_raw(iso, {root, file_sector + 1}));
    lines.push_back("mended.bin");
    write_file(set / "mended_writer.chd", chd_writer::write_chd(chd_writer::from_raw_mode1(
                                              mendable_raw(iso, {root, file_sector + 3}), 8)));
    lines.push_back("mended_writer.chd");
    fs::copy(disc, set / "folder1", fs::copy_options::recursive);
    lines.push_back("folder1");
    chd("map.chd", 8, {},
        [](bytes& f) { f[chd_writer::get_be(f, chd_writer::kMapOffsetField, 8) + 10] ^= 0x40; });
    chd("good3.chd", 8);
    lines.push_back("gone.chd");
    chd("cut_short.chd", 8, {}, [](bytes& f) { f.resize(f.size() / 2); });
    write_file(set / "ecm1.bin.ecm", image_writers::ecm_encode(image_writers::raw_sectors(iso, 1)));
    lines.push_back("ecm1.bin.ecm");
    fs::create_directories(set / "cue1");
    const fs::path sheet =
        disc_builder::write_disc(disc_builder::disc_format::cue_one_file, iso, set / "cue1");
    fs::rename(sheet, set / "cue1" / "cue1.cue");
    lines.push_back("cue1/cue1.cue");
    write_text(set / "junk.bin", "not a disc");
    lines.push_back("junk.bin");
    chd("good4.chd", 8);
    if (!chd_writer::chdman().empty()) {
      // chdman's own codecs (LZMA first), and raw sectors it keeps whole
      // where their parity does not check.
      write_file(set / "lzma.iso", iso);
      chd_writer::createcd(set / "lzma.iso", set / "lzma.chd", "cdlz,cdzl,cdfl", 8);
      fs::remove(set / "lzma.iso");
      lines.push_back("lzma.chd");
      fs::create_directories(set / "raw");
      write_file(set / "raw" / "raw.bin", mendable_raw(iso, {root, file_sector + 2}));
      write_text(set / "raw" / "raw.cue",
                 "FILE \"raw.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
      chd_writer::createcd(set / "raw" / "raw.cue", set / "mended_raw.chd", "cdzl", 8);
      fs::remove_all(set / "raw");
      lines.push_back("mended_raw.chd");
    }
    std::string playlist;
    for (const std::string& line : lines) playlist += line + "\n";
    write_text(set / "set.m3u", playlist);
  }
  static void TearDownTestSuite() { delete work_; }

  void SetUp() override {
    if (taskset().empty()) GTEST_SKIP() << "util-linux not found: no taskset for a run alone";
    if (std::thread::hardware_concurrency() < 2)
      GTEST_SKIP() << "one processor: nothing is done ahead";
  }

  static fs::path taskset() { return testing_support::find_program("taskset"); }

  struct outcome {
    run_result result;
    std::map<std::string, bytes> files;
  };

  // The playlist run into out, alone on the first processor or as it comes.
  static outcome run(const std::vector<std::string>& env, std::vector<std::string> args,
                     bool alone) {
    fs::remove_all(work_->path() / "out");
    args.insert(args.begin(), {"-o", "out"});
    args.push_back("set/set.m3u");
    if (alone) args.insert(args.begin(), {"-c", "0", TESK_EXE});
    outcome o{testing_support::run_program(alone ? taskset().string() : TESK_EXE, "", work_->path(),
                                           env, args),
              testing_support::files_below(work_->path() / "out")};
    return o;
  }

  static temp_dir* work_;
};

temp_dir* ReadAheadRun::work_ = nullptr;

struct run_case {
  const char* name;
  std::vector<std::string> env;
  std::vector<std::string> args;
};

const run_case kRuns[] = {
    {"bmp_every_group", {}, {}},
    {"png_report_on_standard_output", {}, {"-f", "png", "--report=-"}},
    {"japanese_groups_1_and_4", {"LC_ALL=", "LC_MESSAGES=", "LANG=ja_JP.UTF-8"}, {"-g", "1,4"}},
    {"quiet_checksums_report_file", {}, {"-q", "-s", "--report=out/report.json"}},
};

TEST_F(ReadAheadRun, WritesWhatARunAloneWrites) {
  for (const run_case& c : kRuns) {
    SCOPED_TRACE(c.name);
    // Checksums need SHA-256 built in: without it, the same run less them.
    std::vector<std::string> args = c.args;
    if (!sha256_built_in()) std::erase(args, std::string("-s"));
    const outcome alone = run(c.env, args, true);
    const outcome ahead = run(c.env, args, false);
    EXPECT_EQ(ahead.result.status, alone.result.status);
    EXPECT_EQ(ahead.result.out, alone.result.out);
    EXPECT_EQ(ahead.result.err, alone.result.err);
    EXPECT_TRUE(ahead.files == alone.files)
        << ahead.files.size() << " files, alone " << alone.files.size();
    // The playlist holds every kind of outcome: pictures, damage, repairs.
    EXPECT_EQ(alone.result.status, 1);
    EXPECT_GT(alone.files.size(), 100u);
  }
  // The repairs and damage are told where they are met, on the lines that name them.
  const outcome bmp = run({}, {}, false);
  for (const char* told :
       {"mended.bin: RESULT.PRG: sector", "mended.bin: RESULT2.SCB: sector",
        "mended_writer.chd: RESULT.PRG: sector",
        "game_file_hunk.chd: RESULT2.BMP: RESULT2.PNB: CHD hunk", "set.m3u:11: gone.chd",
        "directory_hunk.chd: RESULT1.BMP: RESULT.PRG: CHD hunk", "map.chd: CHD map",
        "cut_short.chd: CHD map"})
    EXPECT_NE(bmp.result.err.find(told), std::string::npos) << told << "\n" << bmp.result.err;
}

#endif

}  // namespace
