// Disc folders that hold more than plain files.
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "support/run.h"
#include "support/text.h"

namespace {

using testing_support::error_line;
using testing_support::run_result;
using testing_support::temp_dir;

// Where a drive leads, the disc, and the named pipe put in place of one of
// its files.
struct pipe_case {
  const char* name;
  const char* pipe;   // made in the disc folder
  const char* drive;  // what TESK_DRIVE_Q names in it; empty: the folder
  const char* sheet;  // a cue sheet written as drive, when not empty
};

void PrintTo(const pipe_case& c, std::ostream* os) { *os << c.name; }

const pipe_case kPipes[] = {
    {"game_file", "RESULT.PRG", "", ""},
    {"disc_image", "disc.iso", "disc.iso", ""},
    {"cue_sheet_track", "disc.bin", "disc.cue",
     "FILE \"disc.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"},
};

class NamedPipe : public ::testing::TestWithParam<pipe_case> {};

// A named pipe where a game file or disc image should be is none: the tool
// reports the file as not found instead of waiting for a writer. Should the
// tool open the pipe all the same, a watchdog opens the other end and closes
// it, so that the run ends and the test fails rather than hangs.
TEST_P(NamedPipe, IsNoGameFileOrDiscImage) {
  const pipe_case& c = GetParam();
  temp_dir disc, out;
  const std::string pipe = (disc / c.pipe).string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  if (*c.sheet != '\0') testing_support::write_text(disc / c.drive, c.sheet);

  std::atomic<bool> finished{false}, released{false};
  std::thread watchdog([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!finished) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (std::chrono::steady_clock::now() < deadline) continue;
      // Succeeds only while a reader holds the pipe open.
      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        released = true;
        ::close(fd);
      }
    }
  });
  const run_result run = testing_support::run_tool("q\n1\n", out.path(),
                                                   {"TESK_DRIVE_Q=" + (disc / c.drive).string()});
  finished = true;
  watchdog.join();

  EXPECT_FALSE(released) << "the tool waited on the pipe";
  EXPECT_EQ(run.out, testing_support::drive_prompt_text() + testing_support::menu_text() +
                         error_line(-201, "q:\\RESULT.PRG"));
  EXPECT_EQ(run.status, 255);
}

INSTANTIATE_TEST_SUITE_P(InPlaceOf, NamedPipe, ::testing::ValuesIn(kPipes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#endif
