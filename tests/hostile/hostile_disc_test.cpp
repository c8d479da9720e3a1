// Disc folders that hold more than plain files.
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "support/run.h"
#include "support/text.h"

namespace {

using testing_support::error_line;
using testing_support::run_result;
using testing_support::temp_dir;

// A named pipe where a game file should be is no game file: the tool reports
// the file as not found instead of waiting for a writer. Should the tool open
// the pipe all the same, a watchdog opens the other end and closes it, so that
// the run ends and the test fails rather than hangs.
TEST(HostileDisc, NamedPipeIsNotAGameFile) {
  temp_dir disc, out;
  const std::string pipe = (disc / "RESULT.PRG").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);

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
  const run_result run =
      testing_support::run_tool("q\n1\n", out.path(), {"TESK_DRIVE_Q=" + disc.path().string()});
  finished = true;
  watchdog.join();

  EXPECT_FALSE(released) << "the tool waited on the pipe";
  EXPECT_EQ(run.out, testing_support::drive_prompt_text() + testing_support::menu_text() +
                         error_line(-201, "q:\\RESULT.PRG"));
  EXPECT_EQ(run.status, 255);
}

}  // namespace

#endif
