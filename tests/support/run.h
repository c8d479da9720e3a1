// Test helpers that start processes (POSIX only): runs of the built
// executable and of other programs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_files.h"

namespace testing_support {

struct run_result {
  std::string out;  // everything the process wrote to standard output
  std::string err;  // everything it wrote to standard error
  int status;       // exit status (0 to 255), or 128 + n when signal n ended it, as shells show it
};

// Runs program with the arguments args and input on its standard input, in
// directory cwd, with the extra environment variables env (NAME=value) added,
// and LC_ALL=C unless env sets LC_ALL.
run_result run_program(const std::string& program, const std::string& input,
                       const std::filesystem::path& cwd, const std::vector<std::string>& env = {},
                       const std::vector<std::string>& args = {});

// The program name found on PATH, or an empty path.
std::filesystem::path find_program(const std::string& name);

// Runs the built tesk-extract, under LC_ALL=ja_JP.SJIS unless env sets
// LC_ALL: the dialogue's texts then come as Shift_JIS bytes.
run_result run_tool(const std::string& input, const std::filesystem::path& cwd,
                    const std::vector<std::string>& env = {});

}  // namespace testing_support
