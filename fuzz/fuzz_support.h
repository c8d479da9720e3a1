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

// The picture fields of a BMP file's information header.
struct bmp_header {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bits = 0;
};

// Empty when path is a complete BMP file whose header fields agree with each
// other and with the file's size; otherwise what is wrong with it. Fills
// header, when given, from a file without defect.
std::string bmp_defect(const std::string& path, bmp_header* header = nullptr);

std::vector<uint8_t> read_file(const std::string& path);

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

// A disc directory carved from a fuzz input. Byte 0 chooses the menu entry
// (1 + byte % 4); records follow, each a file index (taken modulo the number
// of files the entry reads), a 3-byte little-endian offset, a 3-byte
// little-endian length and that many bytes (fewer when the input ends). A
// record puts its bytes into the file at the offset, zeros filling any gap;
// a file that no record names is absent.
struct carved_file {
  std::string name;
  std::vector<uint8_t> bytes;
};
struct carved_disc {
  int entry = 1;
  std::vector<carved_file> files;  // present files only
};
carved_disc carve_disc(const uint8_t* data, size_t size);

// The game files that menu entry 1 to 4 reads, in their record index order.
const std::vector<std::string>& entry_files(int entry);

// The input that carve_disc turns into files, each one of the entry's; long
// runs of zeros are left to the gaps.
std::vector<uint8_t> encode_disc(int entry, const std::vector<carved_file>& files);

}  // namespace fuzz_support
