/*
 * Runs a program in a child process, waits for it and gathers its output, error text and status in
 * a run_result. run_program prepares the environment, arguments and file names before forking, so
 * that the child has only to redirect, change directory and execute. run_tool passes the built
 * executable to it, after choosing a locale where the caller set none. find_program searches PATH
 * and starts nothing.
 */
#include "support/run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <system_error>

extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// Reads from fd's current position to the end of the file. A read interrupted by a signal is tried
// again; any other error ends the loop with what was read so far.
std::string slurp(int fd) {
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      data.append(buf, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return data;
    }
  }
}

}  // namespace

run_result run_program(const std::string& program, const std::string& input, const fs::path& cwd,
                       const std::vector<std::string>& env, const std::vector<std::string>& args) {
  // Input, output and error go through temporary files: no pipe can fill up.
  temp_dir io;
  write_file(io / "in", bytes(input.begin(), input.end()));
  std::vector<std::string> envs;
  bool has_lc_all = false;
  for (const auto& e : env) has_lc_all = has_lc_all || e.rfind("LC_ALL=", 0) == 0;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    bool overridden = false;
    for (const auto& o : env) {
      size_t eq = o.find('=');
      // Compares up to and including the '=', so the whole name must match: for "PATH=/x" five
      // characters are compared, and an inherited PATHEXT stays.
      if (entry.compare(0, eq + 1, o, 0, eq + 1) == 0) overridden = true;
    }
    // The inherited LC_ALL goes too, or it would stand beside the LC_ALL=C added below.
    if (!has_lc_all && entry.rfind("LC_ALL=", 0) == 0) overridden = true;
    if (!overridden) envs.push_back(entry);
  }
  for (const auto& e : env) envs.push_back(e);
  if (!has_lc_all) envs.push_back("LC_ALL=C");
  // The pointers lead into the strings of envs, which must not grow or change from here on. execve
  // needs the null at the end, here and in argv.
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  std::string in_path = (io / "in").string();
  std::string out_path = (io / "out").string();
  std::string err_path = (io / "err").string();
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = ::open(in_path.c_str(), O_RDONLY);
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The files are open before chdir, so their paths do not depend on cwd. A relative program
    // path, however, is resolved from cwd, and execve does not search PATH.
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0 || ::chdir(cwd.c_str()) != 0)
      ::_exit(127);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  run_result result;
  int fd = ::open(out_path.c_str(), O_RDONLY);
  result.out = fd >= 0 ? slurp(fd) : std::string();
  if (fd >= 0) ::close(fd);
  fd = ::open(err_path.c_str(), O_RDONLY);
  result.err = fd >= 0 ? slurp(fd) : std::string();
  if (fd >= 0) ::close(fd);
  // Signal 9 gives 128 + 9 = 137. A child that could not be set up or executed shows as 127, like
  // a program that exits with 127 itself.
  result.status = WIFSIGNALED(wstatus) ? 128 + WTERMSIG(wstatus) : WEXITSTATUS(wstatus);
  return result;
}

fs::path find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "";
  while (!dirs.empty()) {
    size_t colon = dirs.find(':');
    // The last directory has no colon after it: substr then takes the rest, and remove_prefix
    // empties dirs to end the loop.
    fs::path candidate = fs::path(std::string(dirs.substr(0, colon))) / name;
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return candidate;
    dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
  }
  return {};
}

run_result run_tool(const std::string& input, const fs::path& cwd,
                    const std::vector<std::string>& env) {
  for (const auto& e : env) {
    if (e.rfind("LC_ALL=", 0) == 0) return run_program(TESK_EXE, input, cwd, env);
  }
  // Shift_JIS, told by the locale's name alone: it need not be installed.
  std::vector<std::string> sjis_env = env;
  sjis_env.push_back("LC_ALL=ja_JP.SJIS");
  return run_program(TESK_EXE, input, cwd, sjis_env);
}

}  // namespace testing_support
