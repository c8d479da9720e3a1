// Whole runs of the built tool checking real images against dats written
// here from the disc's own track files, hashed by Python: the same disc in
// every way it can be stored matches, a changed byte is named by its track,
// and a disc the dat lacks is not in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dat/dat.h"
#include "disc/containers/archive.h"
#include "support/chd_writer.h"
#include "support/disc_builder.h"
#include "support/disc_fixture.h"
#include "support/image_writers.h"
#include "support/run.h"
#include "verify/track_digest.h"
#include "verify/whole_read.h"

namespace {

namespace fs = std::filesystem;
using image = testing_support::bytes;
using testing_support::run_program;
using testing_support::run_result;
using testing_support::temp_dir;
using testing_support::write_file;
using testing_support::write_text;

// Writes a dat (form "xml" or "text") of games, each "NAME=FILE,FILE...",
// every file with its size, CRC-32, MD5 and SHA-1.
constexpr const char* kDatScript = R"py(import hashlib, os, sys, zlib
out, form = sys.argv[1], sys.argv[2]
def rom(path):
    d = open(path, 'rb').read()
    return (os.path.basename(path), len(d), '%08x' % zlib.crc32(d), hashlib.md5(d).hexdigest(),
            hashlib.sha1(d).hexdigest())
with open(out, 'w') as f:
    if form == 'xml':
        f.write('<?xml version="1.0"?>\n<datafile>\n<header><name>Test</name></header>\n')
    for arg in sys.argv[3:]:
        name, files = arg.split('=', 1)
        roms = [rom(p) for p in files.split(',')]
        if form == 'xml':
            f.write('<game name="%s">\n' % name)
            for r in roms:
                f.write('<rom name="%s" size="%d" crc="%s" md5="%s" sha1="%s"/>\n' % r)
            f.write('</game>\n')
        else:
            f.write('game (\n\tname "%s"\n' % name)
            for r in roms:
                f.write('\trom ( name "%s" size %d crc %s md5 %s sha1 %s )\n' % r)
            f.write(')\n')
    if form == 'xml':
        f.write('</datafile>\n')
)py";

std::string sha1_of(const fs::path& file) {
  const run_result r = run_program(
      TESK_PYTHON, "", file.parent_path(), {},
      {"-c", "import hashlib, sys; print(hashlib.sha1(open(sys.argv[1], 'rb').read()).hexdigest())",
       file.string()});
  return r.out.substr(0, 40);
}

std::string msf(size_t frames) {
  char text[32];
  std::snprintf(text, sizeof text, "%02zu:%02zu:%02zu", frames / 4500, frames / 75 % 60,
                frames % 75);
  return text;
}

constexpr size_t kPregap = 150;  // the audio track's INDEX 00, stored in its file

// The game's sample disc as a BIN/CUE of a mode 1 data track and an audio
// track with its pregap, one file each; the same data track alone as a raw
// image, and its ISO; and a dat of the three.
class VerifyDisc : public testing::Test {
protected:
  void SetUp() override {
    if (!track_digests_built()) GTEST_SKIP() << "nettle-dev not found: no MD5 and SHA-1";
    std::vector<disc_builder::iso_file> files;
    for (const auto& [name, data] : disc_fixture::make_sample().build().files)
      files.push_back({name + ";1", data});
    iso_ = disc_builder::build_iso(files);
    data_ = image_writers::raw_sectors(iso_, 1);
    audio_ = disc_builder::pattern((kPregap + 200) * 2352, 9);
    write_file(dir_ / "Disc (Track 1).bin", data_);
    write_file(dir_ / "Disc (Track 2).bin", audio_);
    write_text(dir_ / "Disc.cue",
               "FILE \"Disc (Track 1).bin\" BINARY\n  TRACK 01 MODE1/2352\n"
               "    INDEX 01 00:00:00\nFILE \"Disc (Track 2).bin\" BINARY\n  TRACK 02 AUDIO\n"
               "    INDEX 00 00:00:00\n    INDEX 01 " +
                   msf(kPregap) + "\n");
    write_file(dir_ / "Data.bin", data_);
    write_file(dir_ / "Cooked.iso", iso_);
    for (const char* form : {"xml", "text"}) {
      const run_result made =
          run_program(TESK_PYTHON, "", dir_.path(), {},
                      {"-c", kDatScript, std::string("set.") + form, form,
                       "Two Tracks=Disc.cue,Disc (Track 1).bin,Disc (Track 2).bin",
                       "Data Track=Data.bin", "Cooked=Cooked.iso"});
      ASSERT_EQ(made.status, 0) << made.err;
    }
    dat_ = dat_xml_supported() ? "--dat=set.xml" : "--dat=set.text";
  }

  run_result tool(const std::vector<std::string>& args) {
    return run_program(TESK_EXE, "", dir_.path(), {}, args);
  }

  temp_dir dir_;
  image iso_, data_, audio_;
  std::string dat_;
};

TEST_F(VerifyDisc, EveryWayOfStoringTheDiscMatches) {
  struct way {
    std::string source;
    const char* game;
  };
  std::vector<way> ways = {
      {"Disc.cue", "Two Tracks"}, {"Data.bin", "Data Track"}, {"Cooked.iso", "Cooked"}};
  write_file(dir_ / "Data.bin.ecm", image_writers::ecm_encode(data_));
  ways.push_back({"Data.bin.ecm", "Data Track"});
  if (!chd_writer::chdman().empty()) {
    for (const char* codecs : {"cdlz,cdzl,cdfl", "cdlz,cdfl"}) {
      if (!chd_writer::missing_codec(codecs).empty()) continue;
      const std::string chd = std::string(codecs) + ".chd";
      chd_writer::createcd(dir_ / "Disc.cue", dir_ / chd, codecs, 8);
      ways.push_back({chd, "Two Tracks"});
    }
  }
  for (const image_writers::variant& v : image_writers::kVariants) {
    if (v.mode != 1 || v.tracks != image_writers::audio::none) continue;
    fs::create_directories(dir_ / v.name);
    const fs::path given = image_writers::write_variant(v, iso_, dir_ / v.name);
    ways.push_back(
        {fs::relative(given, dir_.path()).string(), v.stride == 2048 ? "Cooked" : "Data Track"});
  }
  if (archives_supported()) {
    const run_result zipped = run_program(
        TESK_PYTHON, "", dir_.path(), {},
        {"-c",
         "import sys, zipfile\nwith zipfile.ZipFile('Disc.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
         "    for name in sys.argv[1:]: z.write(name)\n",
         "Data.bin"});
    ASSERT_EQ(zipped.status, 0) << zipped.err;
    ways.push_back({"Disc.zip", "Data Track"});
  }
  std::vector<std::string> args = {"--verify", dat_, "--report=report.json"};
  std::string lines;
  for (const way& w : ways) {
    args.push_back(w.source);
    lines += w.source + ": matches \"" + w.game + "\"\n";
  }
  const run_result r = tool(args);
  EXPECT_EQ(r.out, lines);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // The report of every kind of image holds to its schema.
  const run_result checked =
      run_program(TESK_PYTHON, "", dir_.path(), {},
                  {std::string(TESK_SOURCE_DIR) + "/tests/cli/report_check.py",
                   std::string(TESK_SOURCE_DIR) + "/doc/report.schema.json", "report.json"});
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  // The text form of the same dat gives the same.
  args[1] = "--dat=set.text";
  EXPECT_EQ(tool(args).out, lines);
}

TEST_F(VerifyDisc, ChangedBytesAreNamedByTrack) {
  struct change {
    const char* name;
    const char* file;  // changed, then written as the track file the cue sheet names
    size_t at;
    const char* track;
  };
  const change changes[] = {
      {"audio", "Disc (Track 2).bin", kPregap * 2352 + 1001, "2"},
      {"data", "Disc (Track 1).bin", 20 * 2352 + 100, "1"},
  };
  for (const change& c : changes) {
    SCOPED_TRACE(c.name);
    image track = std::string(c.track) == "1" ? data_ : audio_;
    track[c.at] ^= 0x5A;
    fs::create_directories(dir_ / c.name);
    fs::copy_file(dir_ / "Disc.cue", dir_ / c.name / "Disc.cue");
    fs::copy_file(dir_ / "Disc (Track 1).bin", dir_ / c.name / "Disc (Track 1).bin");
    fs::copy_file(dir_ / "Disc (Track 2).bin", dir_ / c.name / "Disc (Track 2).bin");
    write_file(dir_ / c.name / c.file, track);
    const std::string source = std::string(c.name) + "/Disc.cue";
    const run_result r = tool({"--verify", dat_, source});
    EXPECT_EQ(r.out, source + ": does not match: track " + c.track +
                         " differs from \"Two Tracks\" (SHA-1 " + sha1_of(dir_ / c.name / c.file) +
                         ")\n");
    EXPECT_EQ(r.status, 1);
  }
}

TEST_F(VerifyDisc, DiscMissingFromTheDat) {
  write_file(dir_ / "Other.iso", disc_builder::build_iso({{"A.BIN;1", image(5000, 7)}}));
  const run_result r = tool({"--verify", dat_, "Disc.cue", "Other.iso"});
  EXPECT_EQ(r.out, "Disc.cue: matches \"Two Tracks\"\nOther.iso: not in the dat\n");
  EXPECT_EQ(r.status, 1);
  // A folder of game files is no dump: not checked, and no match.
  std::filesystem::create_directories(dir_ / "Folder");
  write_file(dir_ / "Folder" / "A.BIN", image(5000, 7));
  const run_result folder = tool({"--verify", dat_, "Folder"});
  EXPECT_EQ(folder.out, "Folder: not checked: a folder holds no tracks to check\n");
  EXPECT_EQ(folder.status, 1);
}

// With --dat and without --verify the pictures are written, then the disc
// is checked.
TEST_F(VerifyDisc, ExtractsAndChecksInOneRun) {
  const run_result r = tool({"-o", "out", dat_, "Disc.cue"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("done > "), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("Disc.cue: matches \"Two Tracks\"\n")) << r.out;
  EXPECT_FALSE(testing_support::files_below(dir_ / "out").empty());
  // A disc that does not match fails the run, its pictures written all the same.
  const run_result made = run_program(TESK_PYTHON, "", dir_.path(), {},
                                      {"-c", kDatScript, "only.text", "text", "Cooked=Cooked.iso"});
  ASSERT_EQ(made.status, 0) << made.err;
  const run_result other = tool({"-o", "out2", "--dat=only.text", "Disc.cue"});
  EXPECT_EQ(other.status, 1);
  EXPECT_TRUE(other.out.ends_with("Disc.cue: not in the dat\n")) << other.out;
  EXPECT_EQ(testing_support::files_below(dir_ / "out2").size(),
            testing_support::files_below(dir_ / "out").size());
}

}  // namespace
