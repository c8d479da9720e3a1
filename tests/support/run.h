// Test helpers: temporary folders, files and runs of the built executable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

using bytes = std::vector<uint8_t>;

// A fresh directory that is removed with everything in it at the end of its scope.
class temp_dir {
public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
  std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, const bytes& data);
void write_text(const std::filesystem::path& path, const std::string& text);
bytes read_file(const std::filesystem::path& path);
// The files of a folder by name, with their contents.
std::map<std::string, bytes> files_in(const std::filesystem::path& dir);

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

// Runs the built tesk-extract.
run_result run_tool(const std::string& input, const std::filesystem::path& cwd,
                    const std::vector<std::string>& env = {});

}  // namespace testing_support
