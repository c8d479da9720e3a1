// The tool against a hostile output folder and a full disk, end to end on the
// tests' fixture disc: pictures that do not fit fail with -602 and leave nothing
// behind, the jobs go on or stop as they do for any failure, picture names
// that are symbolic links are replaced rather than followed, an interrupted
// run leaves no temporary file, and the game files are never written.
#include <gtest/gtest.h>

#if !defined(_WIN32)

#if defined(__linux__)
#include <sched.h>
#endif
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/disc_fixture.h"
#include "support/run.h"
#include "support/text.h"

namespace {

namespace fs = std::filesystem;
using testing_support::bytes;
using testing_support::error_line;
using testing_support::files_in;
using testing_support::read_file;
using testing_support::run_result;
using testing_support::run_tool;
using testing_support::temp_dir;

using file_map = std::map<std::string, bytes>;

std::string answers(int entry) { return "q\n" + std::to_string(entry) + "\n"; }

// The job that writes a picture when it is one of the jobs that end at their
// first failed picture (the menu sets, whose pictures are named NAME_k.BMP);
// empty for the palette-table sets and the ending, whose failures stay single.
std::string stopping_job(const std::string& picture) {
  const size_t bar = picture.find('_');
  return bar == std::string::npos ? "" : picture.substr(0, bar);
}

class HostileOutput : public testing::Test {
protected:
  // The fixture disc and, for each menu entry, what an unhindered run writes.
  static void SetUpTestSuite() {
    root_ = new temp_dir;
    disc_ = root_->path() / "disc";
    fs::create_directory(disc_);
    disc_fixture::make_sample().build().write(disc_);
    for (int entry = 1; entry <= 4; ++entry) {
      const fs::path out = root_->path() / ("reference-" + std::to_string(entry));
      fs::create_directory(out);
      const run_result run = run_tool(answers(entry), out, drive());
      ASSERT_EQ(run.status, 0) << run.out;
      reference_[entry] = files_in(out);
      // The done lines give the order in which the pictures are written.
      for (size_t at = 0; (at = run.out.find("done > ", at)) != std::string::npos;) {
        at += 7;
        order_[entry].push_back(run.out.substr(at, run.out.find('\n', at) - at));
      }
      ASSERT_EQ(order_[entry].size(), reference_[entry].size());
    }
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }

  static std::vector<std::string> drive() { return {"TESK_DRIVE_Q=" + disc_.string()}; }

  // Runs entry in out with files limited to limit bytes, SIGXFSZ ignored.
  static run_result run_limited(int entry, const fs::path& out, rlim_t limit) {
    rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const rlimit lowered{limit, saved.rlim_max};
    void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    run_result run = run_tool(answers(entry), out, drive());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    return run;
  }

  static temp_dir* root_;
  static fs::path disc_;
  static std::map<int, file_map> reference_;
  static std::map<int, std::vector<std::string>> order_;
};

temp_dir* HostileOutput::root_ = nullptr;
fs::path HostileOutput::disc_;
std::map<int, file_map> HostileOutput::reference_;
std::map<int, std::vector<std::string>> HostileOutput::order_;

// Each entry under a file size limit equal to each of its pictures' sizes in
// turn: a picture of exactly the limit fits, every larger one fails with -602
// and no file, and the job then stops or goes on as for any failure.
TEST_F(HostileOutput, FullDiskFailsOnlyThePicturesThatDoNotFit) {
  for (int entry : {1, 3, 4}) {
    std::set<size_t> limits;
    for (const auto& [name, data] : reference_[entry]) limits.insert(data.size());
    for (size_t limit : limits) {
      SCOPED_TRACE("entry " + std::to_string(entry) + ", limit " + std::to_string(limit));
      std::string expected = testing_support::drive_prompt_text() + testing_support::menu_text();
      std::set<std::string> written, stopped;
      for (const std::string& name : order_[entry]) {
        const std::string job = stopping_job(name);
        if (!job.empty() && stopped.count(job) != 0) continue;
        if (reference_[entry][name].size() <= limit) {
          expected += "done > " + name + "\n";
          written.insert(name);
        } else {
          expected += error_line(-602, "bmp_out");
          stopped.insert(job);
        }
      }

      temp_dir out;
      const run_result run = run_limited(entry, out.path(), limit);
      EXPECT_EQ(run.out, expected);
      EXPECT_EQ(run.err, "");
      // Entries 1 and 3 end with the result of their palette search; entry 4
      // fails when any picture failed.
      const bool all = written.size() == order_[entry].size();
      EXPECT_EQ(run.status, entry == 4 && !all ? 255 : 0);
      const file_map left = files_in(out.path());
      ASSERT_EQ(left.size(), written.size()) << "a partial or temporary file was left";
      for (const std::string& name : written) {
        ASSERT_EQ(left.count(name), 1u) << name;
        EXPECT_TRUE(left.at(name) == reference_[entry][name]) << name << " differs";
      }
    }
  }
}

// Picture names that are symbolic links, to a file, to nothing and to a
// folder elsewhere: each becomes a plain picture file in the output folder,
// and nothing outside it changes.
TEST_F(HostileOutput, LinkedPictureNamesAreReplacedNotFollowed) {
  temp_dir out, elsewhere;
  const bytes kept{'k', 'e', 'e', 'p'};
  testing_support::write_file(elsewhere / "victim", kept);
  fs::create_directory(elsewhere / "folder");
  fs::create_symlink(elsewhere / "victim", out / "RESULT1.BMP");
  fs::create_symlink(elsewhere / "absent", out / "RESULT2.BMP");
  fs::create_symlink(elsewhere / "folder", out / "RESULT3.BMP");

  const run_result run = run_tool(answers(1), out.path(), drive());
  EXPECT_EQ(run.status, 0) << run.out;
  for (const std::string name : {"RESULT1.BMP", "RESULT2.BMP", "RESULT3.BMP", "RESULT4.BMP"}) {
    EXPECT_FALSE(fs::is_symlink(out / name)) << name;
    EXPECT_TRUE(fs::is_regular_file(out / name)) << name;
    EXPECT_TRUE(read_file(out / name) == reference_[1][name]) << name << " differs";
  }
  EXPECT_EQ(files_in(out.path()).size(), 4u);
  EXPECT_EQ(read_file(elsewhere / "victim"), kept);
  EXPECT_FALSE(fs::exists(elsewhere / "absent"));
  EXPECT_TRUE(fs::is_empty(elsewhere / "folder"));
}

// Runs entry in out as a user whom the permissions bind: as root the tool
// runs as nobody through setpriv (out is opened to everyone for it). Status
// 77 means that setpriv is not there.
run_result run_unprivileged(int entry, const fs::path& out, const fs::path& disc) {
  const std::vector<std::string> env{"TESK_DRIVE_Q=" + disc.string(), "TESK=" TESK_EXE};
  if (::geteuid() != 0) return run_tool(answers(entry), out, env);
  fs::permissions(out, fs::perms::all);
  const std::string script =
      "command -v setpriv >/dev/null || exit 77\n"
      "exec setpriv --reuid=65534 --regid=65534 --clear-groups \"$TESK\" <<'END'\n" +
      answers(entry) + "END\n";
  return testing_support::run_program("/bin/sh", script, out, env);
}

// Every entry on a disc whose files and folder are read-only, run by a user
// who cannot write them: the same pictures as from a writable disc, so no
// game file was opened for writing, and the disc unchanged to the byte and
// the modification time.
TEST_F(HostileOutput, GameFilesAreOnlyRead) {
  temp_dir copy;
  const fs::path disc = copy / "disc";
  fs::copy(disc_, disc);
  std::map<std::string, std::pair<bytes, fs::file_time_type>> before;
  for (const auto& entry : fs::directory_iterator(disc)) {
    before[entry.path().filename().string()] = {read_file(entry.path()),
                                                fs::last_write_time(entry.path())};
    fs::permissions(entry.path(), fs::perms(0444));
  }
  fs::permissions(disc, fs::perms(0555));

  for (int entry = 1; entry <= 4; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    temp_dir out;
    const run_result run = run_unprivileged(entry, out.path(), disc);
    if (run.status == 77) GTEST_SKIP() << "running as root without setpriv";
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(files_in(out.path()) == reference_[entry]);
  }
  std::map<std::string, std::pair<bytes, fs::file_time_type>> after;
  for (const auto& entry : fs::directory_iterator(disc))
    after[entry.path().filename().string()] = {read_file(entry.path()),
                                               fs::last_write_time(entry.path())};
  EXPECT_TRUE(after == before);
  fs::permissions(disc, fs::perms::owner_all, fs::perm_options::add);
}

// A run ended by a signal while it writes a picture, at its second gathering
// write: the temporary file is removed, the pictures done so far are whole,
// the picture in progress and the later ones keep their older files, and the
// process ends as that signal ends it. strace delivers the signal.
TEST_F(HostileOutput, InterruptedRunLeavesNoTemporaryFile) {
  const fs::path strace = testing_support::find_program("strace");
  if (strace.empty()) GTEST_SKIP() << "strace not found: no signal can be delivered";
  const std::pair<const char*, int> signals[] = {
      {"SIGINT", SIGINT},   {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP},   {"SIGQUIT", SIGQUIT},
      {"SIGPIPE", SIGPIPE}, {"SIGALRM", SIGALRM}, {"SIGUSR1", SIGUSR1}, {"SIGUSR2", SIGUSR2}};
  // SIGQUIT would leave a core file beside the pictures.
  rlimit saved;
  ::getrlimit(RLIMIT_CORE, &saved);
  const rlimit no_core{0, saved.rlim_max};
  ::setrlimit(RLIMIT_CORE, &no_core);
  for (const auto& [name, number] : signals) {
    SCOPED_TRACE(name);
    temp_dir out;
    file_map older;
    for (const std::string& picture : order_[1]) {
      older[picture] = bytes{'o', 'l', 'd', ' '};
      older[picture].insert(older[picture].end(), picture.begin(), picture.end());
      testing_support::write_file(out / picture, older[picture]);
    }
    const run_result run = testing_support::run_program(
        strace.string(), answers(1), out.path(), drive(),
        {"-f", "-o", "/dev/null", "-e", std::string("inject=writev:signal=") + name + ":when=2",
         TESK_EXE});
    EXPECT_EQ(run.status, 128 + number) << run.err;
    size_t done = 0;
    for (size_t at = 0; (at = run.out.find("done > ", at)) != std::string::npos; ++at) ++done;
    ASSERT_LT(done, order_[1].size()) << "the run was not interrupted";
    const file_map left = files_in(out.path());
    ASSERT_EQ(left.size(), order_[1].size()) << "a temporary file was left";
    for (size_t i = 0; i < order_[1].size(); ++i) {
      const std::string& picture = order_[1][i];
      ASSERT_EQ(left.count(picture), 1u) << picture;
      EXPECT_TRUE(left.at(picture) == (i < done ? reference_[1][picture] : older[picture]))
          << picture;
    }
  }
  ::setrlimit(RLIMIT_CORE, &saved);
}

// The same for a command-line PNG run, whose pictures are compressed on
// worker threads: the signal is handled where the files are written, and
// what was not renamed into place is gone.
TEST_F(HostileOutput, InterruptedPngRunLeavesNoTemporaryFile) {
  const fs::path strace = testing_support::find_program("strace");
  if (strace.empty()) GTEST_SKIP() << "strace not found: no signal can be delivered";
  temp_dir whole;
  const std::vector<std::string> run_args = {"-q", "-f", "png", "-g",
                                             "1",  "-o", "out", disc_.string()};
  ASSERT_EQ(testing_support::run_program(TESK_EXE, "", whole.path(), {}, run_args).status, 0);
  const file_map reference = files_in(whole / "out");
  ASSERT_EQ(reference.size(), order_[1].size());
  for (const auto& [name, number] : {std::pair<const char*, int>{"SIGINT", SIGINT},
                                     std::pair<const char*, int>{"SIGTERM", SIGTERM}}) {
    SCOPED_TRACE(name);
    temp_dir cwd;
    fs::create_directory(cwd / "out");
    file_map older;
    for (const auto& [picture, data] : reference) {
      older[picture] = bytes{'o', 'l', 'd'};
      testing_support::write_file(cwd / "out" / picture, older[picture]);
    }
    std::vector<std::string> args = {
        "-f",    "-o", "/dev/null", "-e", std::string("inject=writev:signal=") + name + ":when=2",
        TESK_EXE};
    args.insert(args.end(), run_args.begin(), run_args.end());
    const run_result run = testing_support::run_program(strace.string(), "", cwd.path(), {}, args);
    EXPECT_EQ(run.status, 128 + number) << run.err;
    const file_map left = files_in(cwd / "out");
    ASSERT_EQ(left.size(), reference.size()) << "a temporary file was left";
    size_t replaced = 0;
    for (const auto& [picture, data] : left) {
      ASSERT_EQ(reference.count(picture), 1u) << picture;
      if (data == reference.at(picture)) {
        ++replaced;
      } else {
        EXPECT_TRUE(data == older[picture]) << picture << " is neither old nor whole";
      }
    }
    EXPECT_LT(replaced, reference.size()) << "the run was not interrupted";
  }
}

// How a command-line run's standard output fails to take its lines.
enum class stdout_end {
  full,          // a full device (/dev/full)
  closed,        // no standard output at all
  pipe,          // a pipe whose reader is gone, SIGPIPE as the default has it
  pipe_ignored,  // the same with SIGPIPE ignored, as a parent may leave it
};

// Runs the tool with args in cwd, its standard output ended as how says and
// its standard error into cwd/err; status as run_result counts it (128 + n
// for signal n, as a shell shows it: 141 for SIGPIPE).
run_result run_with_stdout(stdout_end how, const fs::path& cwd,
                           const std::vector<std::string>& args) {
  int ends[2] = {-1, -1};
  if (how == stdout_end::pipe || how == stdout_end::pipe_ignored) {
    EXPECT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
  }
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    const int err = ::open("err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || ::dup2(err, 2) < 0) ::_exit(127);
    if (how == stdout_end::full) {
      const int full = ::open("/dev/full", O_WRONLY);
      if (full < 0 || ::dup2(full, 1) < 0) ::_exit(127);
    } else if (how == stdout_end::closed) {
      ::close(1);
    } else {
      ::dup2(ends[1], 1);
    }
    std::signal(SIGPIPE, how == stdout_end::pipe_ignored ? SIG_IGN : SIG_DFL);
    std::vector<char*> argv{const_cast<char*>(TESK_EXE)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(TESK_EXE, argv.data());
    ::_exit(127);
  }
  if (ends[1] >= 0) ::close(ends[1]);
  run_result run{"", "", -1};
  int status = 0;
  EXPECT_GT(child, 0);
  if (child <= 0 || ::waitpid(child, &status, 0) != child) return run;
  run.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  const bytes err = read_file(cwd / "err");
  run.err.assign(err.begin(), err.end());
  return run;
}

// The command line's standard output, when it cannot be written: a full
// device fails the run with the system's reason on standard error (for the
// help and version texts too), a pipe closed at the other end ends it by
// SIGPIPE with no temporary file left.
TEST_F(HostileOutput, CommandLineOutputThatCannotBeWritten) {
  const std::vector<std::string> runs[] = {
      {"--help"}, {"--version"}, {"-g1", "-o", "out", disc_.string()}};
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(args[0]);
    temp_dir cwd;
    std::vector<std::string> script{"-c", "exec \"$0\" \"$@\" >/dev/full", TESK_EXE};
    script.insert(script.end(), args.begin(), args.end());
    const run_result run = testing_support::run_program("/bin/sh", "", cwd.path(), {}, script);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tesk-extract: write error: No space left on device\n");
  }

  temp_dir cwd;
  const run_result run = run_with_stdout(stdout_end::pipe, cwd.path(), {"-g1", disc_.string()});
  EXPECT_EQ(run.status, 128 + SIGPIPE);
  // The first picture was written; its done line met the closed pipe.
  const file_map left = files_in(cwd.path());
  ASSERT_EQ(left.size(), 2u);  // the picture and err
  EXPECT_EQ(left.count(order_[1][0]), 1u);
}

// Every way standard output can refuse a whole run's lines, for BMP and for
// PNG (whose pictures are in the workers' hands when the signal comes): a
// write error goes on with every picture written, then says so and exits 1;
// a closed pipe ends the run by SIGPIPE (141 in the shell) after the
// pictures written so far, each whole, with no temporary file left.
TEST_F(HostileOutput, StandardOutputThatCannotBeWritten) {
  struct stdout_case {
    const char* name;
    stdout_end how;
    int status;
    const char* err;  // standard error, whole
    bool all;         // every picture written; else some, and not all
  } const cases[] = {
      {"full disk", stdout_end::full, 1, "tesk-extract: write error: No space left on device\n",
       true},
      {"closed", stdout_end::closed, 1, "tesk-extract: write error: Bad file descriptor\n", true},
      {"closed pipe", stdout_end::pipe, 128 + SIGPIPE, "", false},
      {"closed pipe, SIGPIPE ignored", stdout_end::pipe_ignored, 1,
       "tesk-extract: write error: Broken pipe\n", true},
  };
  for (const char* format : {"bmp", "png"}) {
    temp_dir whole;
    const std::vector<std::string> args = {"-f", format, "-o", "out", disc_.string()};
    ASSERT_EQ(testing_support::run_program(TESK_EXE, "", whole.path(), {}, args).status, 0);
    const file_map reference = files_in(whole / "out");
    ASSERT_GT(reference.size(), 2u);
    for (const stdout_case& c : cases) {
      SCOPED_TRACE(std::string(format) + ", " + c.name);
      temp_dir cwd;
      const run_result run = run_with_stdout(c.how, cwd.path(), args);
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(run.err, c.err);
      const file_map left = files_in(cwd / "out");
      for (const auto& [name, data] : left) {
        ASSERT_EQ(reference.count(name), 1u) << name << " is no picture (a temporary file?)";
        EXPECT_TRUE(data == reference.at(name)) << name << " is not whole";
      }
      if (c.all) {
        EXPECT_EQ(left.size(), reference.size());
      } else {
        EXPECT_GE(left.size(), 1u);
        EXPECT_LT(left.size(), reference.size());
      }
    }
  }
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TESK_SANITIZED_ADDRESS_SPACE 1
#endif
#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TESK_SANITIZED_ADDRESS_SPACE 1
#endif

#if defined(__linux__) && !defined(TESK_SANITIZED_ADDRESS_SPACE)
// A PNG run of every group under an address space limit of mib MiB (ulimit
// -v), on one processor (no worker threads) or on all the test may use.
run_result run_png_within(const fs::path& cwd, const fs::path& disc, size_t mib,
                          bool one_processor) {
  cpu_set_t saved;
  ::sched_getaffinity(0, sizeof saved, &saved);
  if (one_processor) {
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &saved)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    ::sched_setaffinity(0, sizeof one, &one);
  }
  fs::remove_all(cwd / "out");
  const run_result run =
      testing_support::run_program("/bin/sh", "", cwd, {"TESK=" TESK_EXE, "DISC=" + disc.string()},
                                   {"-c", "ulimit -v " + std::to_string(mib << 10) +
                                              " && exec \"$TESK\" -q -f png -o out \"$DISC\""});
  ::sched_setaffinity(0, sizeof saved, &saved);
  return run;
}

// A PNG run's worker threads under an address space limit a little above
// what the run needs on one processor (found by halving the range): every
// picture is written, as without a limit. The workers' heaps and stacks take
// little of it, and a picture that a worker cannot get memory for is
// compressed by the thread that writes the files.
TEST_F(HostileOutput, PngRunWithinAnAddressSpaceLimit) {
  cpu_set_t mine;
  ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
  if (CPU_COUNT(&mine) < 2) GTEST_SKIP() << "one processor: a PNG run has no worker threads";
  temp_dir cwd;
  const run_result whole = run_png_within(cwd.path(), disc_, 1 << 16, false);
  ASSERT_EQ(whole.status, 0) << whole.err;
  const file_map reference = files_in(cwd / "out");
  ASSERT_FALSE(reference.empty());
  const auto complete = [&](const run_result& run) {
    return run.status == 0 && files_in(cwd / "out") == reference;
  };
  // The least MiB in which a run on one processor writes every picture.
  size_t low = 1, high = 512;
  ASSERT_TRUE(complete(run_png_within(cwd.path(), disc_, high, true)));
  while (high - low > 1) {
    const size_t mid = (low + high) / 2;
    (complete(run_png_within(cwd.path(), disc_, mid, true)) ? high : low) = mid;
  }
  const size_t limit = high + 16;
  SCOPED_TRACE("one processor needs " + std::to_string(high) + " MiB, the limit is " +
               std::to_string(limit) + " MiB");
  for (int round = 0; round < 3; ++round) {
    const run_result run = run_png_within(cwd.path(), disc_, limit, false);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(files_in(cwd / "out") == reference);
  }
}
#endif

// A file size limit, with SIGXFSZ left as the process found it: each picture
// that does not fit fails with the system's reason, the others go on, the
// run fails.
TEST_F(HostileOutput, CommandLineReportsTheFileSizeLimit) {
  temp_dir cwd;
  rlimit saved;
  ::getrlimit(RLIMIT_FSIZE, &saved);
  const rlimit lowered{1000, saved.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
  const run_result run =
      testing_support::run_program(TESK_EXE, "", cwd.path(), {}, {"-q", "-g1", disc_.string()});
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(run.status, 1);
  std::string expected;
  for (const std::string& picture : order_[1])
    expected +=
        "tesk-extract: " + disc_.string() + ": " + picture + ": write failed: File too large\n";
  EXPECT_EQ(run.err, expected);
  EXPECT_TRUE(files_in(cwd.path()).empty());
}

}  // namespace

#endif
