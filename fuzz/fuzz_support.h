// Helpers shared by the fuzz targets: scratch folders, checks of written BMP
// files, capture of the console output, and failing loudly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz_support {

// Prints the complaint and aborts, so that libFuzzer keeps the input.
[[noreturn]] void fail(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// A folder under the system's temporary folder that lives as long as the
// process; clear() empties it.
class scratch_dir {
public:
  explicit scratch_dir(const char* tag);
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  void clear() const;
  // Names of the entries, sorted.
  std::vector<std::string> entries() const;

private:
  std::string path_;
};

void write_file(const std::string& path, const uint8_t* data, size_t size);

// Empty when path is a complete BMP file whose header fields agree with each
// other and with the file's size; otherwise what is wrong with it.
std::string bmp_defect(const std::string& path);

// Sends standard output into a file while it lives and hands back what was written.
class stdout_capture {
public:
  stdout_capture();
  ~stdout_capture();
  stdout_capture(const stdout_capture&) = delete;
  stdout_capture& operator=(const stdout_capture&) = delete;
  std::string text();

private:
  int saved_ = -1;
  int file_ = -1;
};

// The names of the "done > NAME" lines of console output, in order.
std::vector<std::string> done_names(const std::string& console);

}  // namespace fuzz_support
