// The progress line of the command line, seen on a terminal: standard error
// on a pseudo-terminal that script(1) (util-linux) gives the tool.
#include "program/progress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::find_program;
using testing_support::run_program;
using testing_support::run_result;
using testing_support::temp_dir;

// What the terminal got when the tool ran with args, its standard output
// thrown away.
std::string terminal_bytes(const fs::path& script, const fs::path& cwd,
                           const std::vector<std::string>& args) {
  std::string command = "'" TESK_EXE "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " >/dev/null";
  const run_result r = run_program(script.string(), "", cwd, {}, {"-qec", command, "/dev/null"});
  return r.out;
}

struct progress_case {
  const char* name;
  std::vector<std::string> args;
  bool line_kept;
};

TEST(ProgressLine, OnATerminalOnlyForSeveralSourcesUnlessQuiet) {
  const fs::path script = find_program("script");
  if (script.empty()) GTEST_SKIP() << "script not found (Debian: bsdutils)";
  temp_dir work;
  fs::create_directories(work / "first");
  fs::create_directories(work / "second");
  const progress_case cases[] = {
      {"two sources", {"-o", "out", "first", "second/"}, true},
      {"quiet", {"-q", "-o", "out", "first", "second"}, false},
      {"one source", {"-o", "out", "first"}, false},
  };
  for (const progress_case& c : cases) {
    const std::string out = terminal_bytes(script, work.path(), c.args);
    const size_t first = out.find("disc 1/2: first");
    const size_t second = out.find("disc 2/2: second");
    if (!c.line_kept) {
      EXPECT_EQ(out.find("disc "), std::string::npos) << c.name << ": " << out;
      continue;
    }
    ASSERT_NE(first, std::string::npos) << c.name << ": " << out;
    ASSERT_NE(second, std::string::npos) << c.name << ": " << out;
    EXPECT_LT(first, second) << c.name;
    // Each message starts a line of its own: the progress text is erased
    // before it (script turns the line ends into CR LF).
    size_t at = 0;
    while ((at = out.find("tesk-extract: ", at)) != std::string::npos) {
      ASSERT_GT(at, 0u);
      EXPECT_TRUE(out[at - 1] == '\r' || out[at - 1] == '\n') << c.name << ": " << out;
      ++at;
    }
    // Cleared at the end, before the summary: blanks over it and the cursor
    // back at the start.
    const size_t last = out.rfind("disc 2/2: second");
    const std::string tail = out.substr(last + std::string("disc 2/2: second").size());
    const std::string cleared = "\r" + std::string(16, ' ') + "\r";
    const size_t summary = tail.find(cleared + "tesk-extract: sources: 2 read");
    EXPECT_NE(summary, std::string::npos) << c.name << ": " << tail;
    EXPECT_EQ(tail.find("disc "), std::string::npos) << c.name << ": " << tail;
  }
}

// A name that holds controls is quoted on the line as on the others: the
// terminal gets no escape sequence from it.
TEST(ProgressLine, QuotesANameWithControls) {
  const fs::path script = find_program("script");
  if (script.empty()) GTEST_SKIP() << "script not found (Debian: bsdutils)";
  const std::vector<std::string> sources{"first", "sec\033]2;x\007ond"};
  temp_dir work;
  for (const std::string& source : sources) fs::create_directories(work / source);
  std::vector<std::string> args{"-o", "out"};
  args.insert(args.end(), sources.begin(), sources.end());
  const std::string out = terminal_bytes(script, work.path(), args);
  EXPECT_NE(out.find("disc 2/2: $'sec\\033]2;x\\aond'"), std::string::npos) << out;
  EXPECT_EQ(out.find("\033]"), std::string::npos) << out;
}

// A long read shows its bytes read of the member's size after the source's
// label, until it is over; with one source only the read is shown.
TEST(ProgressLine, ALongReadShowsHowFarItHasCome) {
  for (const bool several : {true, false}) {
    SCOPED_TRACE(several ? "several sources" : "one source");
    progress_line line;
    line.active = true;
    line.numbered = several;
    line.total = several ? 3 : 1;
    line.columns = 80;
    progress_source(line, 1, "sets/Game (Disc 1).7z");
    const std::string label = several ? "disc 1/3: Game (Disc 1).7z" : "";
    EXPECT_EQ(line.text, label);
    line.show_reading(12 * 1024 * 1024 + 5, 300 * 1024 * 1024);
    EXPECT_EQ(line.text, (several ? label : "Game (Disc 1).7z") + ": 12/300 MB");
    line.show_reading(300 * 1024 * 1024, 300 * 1024 * 1024);
    EXPECT_EQ(line.text, label);
    line.hide();
  }
}

TEST(ProgressLine, NeverToAPipe) {
  temp_dir work;
  fs::create_directories(work / "first");
  fs::create_directories(work / "second");
  const run_result r = run_program(TESK_EXE, "", work.path(), {}, {"-o", "out", "first", "second"});
  EXPECT_NE(r.err.find("first: "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("disc 1/2"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
}

// While a source is read whole, the line adds the track in hand and how much
// of it is read after the source's name, and names the source alone once the
// last track is read; with one source it shows the read alone.
TEST(ProgressLine, TellsTheTrackOfAWholeRead) {
  progress_line line;
  line.active = true;  // as on a terminal of 40 columns
  line.numbered = true;
  line.total = 2;
  line.columns = 40;
  progress_source(line, 1, "set/disc1.cue");
  line.show_tracks(2, 3, 45);
  EXPECT_EQ(line.text, "disc 1/2: disc1.cue: track 2/3 45%");
  line.show_tracks(3, 3, 100);
  EXPECT_EQ(line.text, "disc 1/2: disc1.cue");
  progress_source(line, 2, "a-much-longer-name-of-the-second-disc.chd");
  line.show_tracks(1, 1, 7);
  EXPECT_EQ(line.text, "disc 2/2: a-much-longer-name-of-the-sec");
  line.numbered = false;
  progress_source(line, 1, "disc2.chd");
  EXPECT_EQ(line.text, "");
  line.show_tracks(1, 2, 50);
  EXPECT_EQ(line.text, "disc2.chd: track 1/2 50%");
  line.show_tracks(2, 2, 100);
  EXPECT_EQ(line.text, "");
  progress_end(line);
}

}  // namespace
