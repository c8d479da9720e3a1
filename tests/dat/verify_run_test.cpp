// The program's side of checking dumps, run in this process over sources
// that the stand-in reader of fake_digest.h describes: the lines, the exit
// statuses, the dats refused, and the report's verification record.
#include "program/verify_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dat/dat.h"
#include "disc/containers/archive.h"
#include "fake_digest.h"
#include "program/extract_run.h"
#include "support/run.h"
#include "support/temp_files.h"
#include "texts/con_out.h"

namespace {

namespace fs = std::filesystem;
using testing_support::temp_dir;
using testing_support::write_text;

struct run_out {
  int status;
  std::string out;
  std::string err;
};

// Both captures start before the call and both are ended here, since googletest allows one capture
// of a stream at a time and the next run starts new ones.
run_out run(const std::vector<std::string>& args) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = tesk_command_line(args);
  run_out r{status, testing::internal::GetCapturedStdout(), ""};
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

std::string hex(const uint8_t* bytes, size_t n) { return hex_text(bytes, n); }

// A rom line of clrmamepro text for the fake stream.
std::string rom_line(const std::string& name, uint64_t size, uint8_t seed) {
  // The text holds what fake_stream gives for this size and seed, so a source line with the same
  // two numbers matches it. Seed 10, for example, gives the CRC 0a0a0a0a; the buffer holds those
  // eight digits and the terminator.
  const stream_digest d = fake_stream(size, seed);
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(d.crc32));
  return "\trom ( name \"" + name + "\" size " + std::to_string(size) + " crc " + crc + " md5 " +
         hex(d.md5.data(), 16) + " sha1 " + hex(d.sha1.data(), 20) + " )\n";
}

class VerifyRun : public ::testing::Test {
protected:
  void SetUp() override {
    // The expected lines are in English, so the locale of whoever runs the tests must not choose
    // the language.
    setenv("LC_ALL", "C", 1);
    con_set_encoding(text_encoding::utf8);
    // A disc of a data and an audio track, with its cue sheet; a game whose
    // name holds a tab.
    write_text(dir_ / "set.dat",
               "clrmamepro ( name \"Set\" )\n"
               "game (\n\tname \"Disc (Japan)\"\n" +
                   rom_line("Disc (Japan).cue", 300, 9) +
                   rom_line("Disc (Japan) (Track 1).bin", 23520, 1) +
                   rom_line("Disc (Japan) (Track 2).bin", 7056, 2) +
                   ")\ngame (\n\tname \"Tab\tName\"\n" + rom_line("t.iso", 2048, 7) + ")\n");
    // The same two tracks as the dat's game but no cue sheet: a CHD still has to match although
    // the game lists a .cue file as well.
    write_text(dir_ / "good.chd", "kind chd\ntrack 23520 1\naudio 7056 2\n");
    write_text(dir_ / "good.cue", "kind cue\ntrack 23520 1\naudio 7056 2\ncue 300 9\n");
    // Both tracks agree with the dat and only the sheet's size and seed differ, so the verdict has
    // to be about the cue sheet.
    write_text(dir_ / "renamed.cue", "kind cue\ntrack 23520 1\naudio 7056 2\ncue 310 10\n");
    // Here and in data.chd one track keeps its size and changes only its seed, so the hash alone
    // tells it apart and the other track still ties the source to the game.
    write_text(dir_ / "audio.chd", "kind chd\ntrack 23520 1\naudio 7056 3\n");
    write_text(dir_ / "data.chd", "kind chd\ntrack 23520 4\naudio 7056 2\n");
    // Neither this size nor this seed is in set.dat, so no game is near enough to be named.
    write_text(dir_ / "other.chd", "kind chd\ntrack 4704 5\n");
    write_text(dir_ / "tab.iso", "kind iso\ntrack 2048 7\n");
    write_text(dir_ / "bad.chd", "kind chd\nunreadable\n");
    // Its tracks are those of good.chd; only the carried failure sets the two apart when no dat is
    // given.
    write_text(dir_ / "hunk.chd", "kind chd\ntrack 23520 1\naudio 7056 2\ncarried 5\n");
  }
  // The variable belongs to the whole process, so a value left behind, such as the Japanese one
  // set below, would reach later tests.
  void TearDown() override { unsetenv("LC_ALL"); }

  // Sources are given by full path because the run happens in the test's own working directory,
  // not in dir_. The printed lines begin with the same path.
  std::string at(const std::string& name) const { return (dir_ / name).string(); }

  temp_dir dir_;
};

TEST_F(VerifyRun, OneLineForEachSourceAndTheExitStatus) {
  // These are the streams the sources hold, not the ones the dat lists: a mismatch line shows the
  // SHA-1 that was found. For the audio track that is 3 ^ 0x5A = 0x59, twenty times over.
  const stream_digest audio = fake_stream(7056, 3);
  const stream_digest data = fake_stream(23520, 4);
  const stream_digest cue = fake_stream(310, 10);
  struct line_case {
    const char* source;
    std::vector<std::string> options;
    std::string line;  // after "SOURCE: "
    int status;
  };
  const std::string dat = "--dat=" + at("set.dat");
  // The cases cover the long and short option forms, and a game name with a tab, which is printed
  // in shell quoting so that the line stays whole. The last two give no dat: the source is then
  // judged by its own checks, as intact or damaged.
  const line_case cases[] = {
      {"good.chd", {"--verify", dat}, "matches \"Disc (Japan)\"", 0},
      {"good.cue", {"-v", "-d", at("set.dat")}, "matches \"Disc (Japan)\"", 0},
      {"renamed.cue",
       {"--verify", dat},
       "does not match: the cue sheet differs from \"Disc (Japan)\" (SHA-1 " +
           hex(cue.sha1.data(), 20) + ")",
       1},
      {"audio.chd",
       {"--verify", dat},
       "does not match: track 2 differs from \"Disc (Japan)\" (SHA-1 " +
           hex(audio.sha1.data(), 20) + ")",
       1},
      {"data.chd",
       {"--verify", dat},
       "does not match: track 1 differs from \"Disc (Japan)\" (SHA-1 " + hex(data.sha1.data(), 20) +
           ")",
       1},
      {"other.chd", {"--verify", dat}, "not in the dat", 1},
      {"tab.iso", {"--verify", dat}, "matches \"$'Tab\\tName'\"", 0},
      {"bad.chd", {"--verify", dat}, "unreadable: its CRC does not match", 1},
      {"good.chd", {"--verify"}, "intact", 0},
      {"hunk.chd", {"--verify"}, "damaged: its CRC does not match", 1},
  };
  for (const line_case& c : cases) {
    SCOPED_TRACE(c.source + (" " + c.options[0]));
    std::vector<std::string> args = c.options;
    args.push_back(at(c.source));
    const run_out r = run(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, at(c.source) + ": " + c.line + "\n");
  }
}

TEST_F(VerifyRun, SeveralSourcesQuietAndJapanese) {
  // Every source has its line in order; one that does not match fails the run.
  run_out r = run({"--verify", "--dat=" + at("set.dat"), at("good.chd"), at("other.chd")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, at("good.chd") + ": matches \"Disc (Japan)\"\n" + at("other.chd") +
                       ": not in the dat\n");
  // Quiet: the lines of sources that match are left out.
  r = run({"-qv", "--dat=" + at("set.dat"), at("good.chd"), at("audio.chd")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.find(at("good.chd")), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(at("audio.chd") + ": does not match: track 2"), std::string::npos);

  // Set after SetUp has chosen C, so this run must take its language from the variable anew rather
  // than keep that of the runs before it.
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  r = run({"--verify", "--dat=" + at("set.dat"), at("good.chd"), at("other.chd")});
  EXPECT_EQ(r.out, at("good.chd") + ": \"Disc (Japan)\" と一致します\n" + at("other.chd") +
                       ": dat にありません\n");
}

// A dat that cannot be read or is none is a usage error naming the file and
// its line, before any source is read.
TEST_F(VerifyRun, DatsThatAreNoneAreUsageErrors) {
  write_text(dir_ / "nested.dat", "game (\n name A\n game ( name B )\n)\n");
  write_text(dir_ / "cut.dat", "game (\n name A\n rom ( name a size 1\n");
  write_text(dir_ / "words.txt", "hello world\n");
  struct dat_case {
    std::string dat;
    std::string line;
  };
  const dat_case cases[] = {
      {at("nested.dat"), at("nested.dat") + ":3: not a dat: 'game' out of place"},
      {at("cut.dat"), at("cut.dat") + ":3: not a dat: the file ends inside an element"},
      {at("words.txt"), at("words.txt") + ":1: not a dat: neither Logiqx XML nor clrmamepro text"},
      {at("absent.dat"), "cannot read the dat " + at("absent.dat") + ": the file cannot be opened"},
  };
  for (const dat_case& c : cases) {
    SCOPED_TRACE(c.dat);
    // A good dat comes first, so one bad dat among several is enough to refuse the run. The empty
    // standard output shows that no source got a verdict.
    const run_out r = run({"--verify", "--dat=" + at("set.dat"), "--dat", c.dat, at("good.chd")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Only the first line of the error output is compared; more text may follow it.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "tesk-extract: " + c.line);
  }
  const run_out r = run({"--verify", "--dat=", at("good.chd")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("the dat's file name is empty"), std::string::npos) << r.err;
}

// A dat inside a zip is read as the dat itself; a zip without one, or with
// two, is refused.
TEST_F(VerifyRun, DatInsideAZip) {
  if (!archives_supported()) GTEST_SKIP() << "zips need libarchive-dev";
  write_text(dir_ / "readme.txt", "not a dat");
  write_text(dir_ / "more.xml", "<datafile/>");
  const std::string script =
      "import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "    for name in sys.argv[2:]: z.write(name)\n";
  // The script and archive name go in front of the members, so Python sees the archive as argv[1]
  // and the members from argv[2] on. It runs inside dir_, which lets the bare names be found and
  // stored without folders.
  const auto zip = [&](const std::string& name, std::vector<std::string> members) {
    members.insert(members.begin(), {"-c", script, name});
    return testing_support::run_program(TESK_PYTHON, "", dir_.path(), {}, members).status == 0;
  };
  ASSERT_TRUE(zip("one.zip", {"readme.txt", "set.dat"}));
  ASSERT_TRUE(zip("none.zip", {"readme.txt"}));
  ASSERT_TRUE(zip("two.zip", {"set.dat", "more.xml"}));
  run_out r = run({"--verify", "--dat=" + at("one.zip"), at("good.chd")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, at("good.chd") + ": matches \"Disc (Japan)\"\n");
  r = run({"--verify", "--dat=" + at("none.zip"), at("good.chd")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("the archive holds no .dat or .xml file"), std::string::npos) << r.err;
  r = run({"--verify", "--dat=" + at("two.zip"), at("good.chd")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("the archive holds more than one dat, more.xml among them"),
            std::string::npos)
      << r.err;
}

// The second of two dats is checked too, and the game names its own dat.
TEST_F(VerifyRun, ReportHoldsAVerificationRecordForEachSource) {
  // The rom has the size and seed of the single track in other.chd, a source that set.dat alone
  // does not know.
  write_text(dir_ / "other.dat", "game ( name \"Other\"\n" + rom_line("o.bin", 4704, 5) + ")\n");
  const std::string report = at("report.json");
  const run_out r = run({"--verify", "--dat=" + at("set.dat"), "--dat=" + at("other.dat"),
                         "--report=" + report, at("other.chd"), at("audio.chd"), at("bad.chd")});
  // One source matches, but the differing and the unreadable one still fail the run.
  EXPECT_EQ(r.status, 1);
  // The schema and the files are checked where Python is (python3).
  if (std::filesystem::exists(TESK_PYTHON)) {
    const testing_support::run_result check = testing_support::run_program(
        TESK_PYTHON, "", dir_.path(), {},
        {std::string(TESK_SOURCE_DIR) + "/tests/cli/report_check.py",
         std::string(TESK_SOURCE_DIR) + "/doc/report.schema.json", report});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
  }
  const testing_support::bytes bytes = testing_support::read_file(report);
  const std::string json(bytes.begin(), bytes.end());
  const stream_digest audio = fake_stream(7056, 3);
  // Each part may stand anywhere in the report, but within a part the order of the keys counts.
  // The CRC 03030303 is 0x01010101 times the seed 3, and an audio track's mode is written as null
  // although the reader gives 0.
  const std::string parts[] = {
      R"j("verification":{"outcome":"matches","reason":null,"game":"Other","dat":")j" +
          at("other.dat") + "\"",
      R"j("outcome":"differs","reason":null,"game":"Disc (Japan)")j",
      R"j({"number":2,"audio":true,"mode":null,"sector_size":2352,"size":7056,)j"
      R"j("crc32":"03030303","md5":")j" +
          hex(audio.md5.data(), 16) + R"j(","sha1":")j" + hex(audio.sha1.data(), 20) +
          R"j(","matched":false})j",
      R"j("outcome":"unreadable","reason":{"id":"chd_hunk_crc")j",
  };
  for (const std::string& part : parts)
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
}

}  // namespace
