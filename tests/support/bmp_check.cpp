#include "support/bmp_check.h"

#include <cstdio>
#include <sstream>
#include <utility>

namespace testing_support {

#if !defined(_WIN32)
namespace {

// Quotes text for the POSIX shell.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace
#endif

const char* pillow_missing() {
  static const char* const why = TESK_PILLOW_MISSING;
  return *why == '\0' ? nullptr : why;
}

bool read_bmp_pixels(const std::filesystem::path& path, uint32_t* width, uint32_t* height,
                     std::vector<rgb>* pixels, std::string* mode, std::string* error) {
#if defined(_WIN32)
  (void)path;
  (void)width;
  (void)height;
  (void)pixels;
  (void)mode;
  if (error != nullptr) *error = pillow_missing();
  return false;
#else
  const std::string command = quoted(TESK_PYTHON) + " " +
                              quoted(TESK_SOURCE_DIR "/tests/support/read_bmp.py") + " " +
                              quoted(path.string()) + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (error != nullptr) *error = "cannot start " TESK_PYTHON;
    return false;
  }
  std::string output;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = ::pclose(pipe);
  if (status != 0) {
    if (error != nullptr) *error = output;
    return false;
  }

  std::istringstream lines(output);
  uint32_t w = 0, h = 0;
  std::string chosen_mode, hex;
  if (!(lines >> w >> h >> chosen_mode >> hex) || hex.size() != size_t{w} * h * 6) {
    if (error != nullptr) *error = "unexpected reader output: " + output.substr(0, 200);
    return false;
  }
  std::vector<rgb> colours(size_t{w} * h);
  for (size_t i = 0; i < colours.size(); ++i) {
    uint8_t c[3];
    for (size_t k = 0; k < 3; ++k) {
      const int high = hex_digit(hex[6 * i + 2 * k]);
      const int low = hex_digit(hex[6 * i + 2 * k + 1]);
      if (high < 0 || low < 0) {
        if (error != nullptr) *error = "bad hex digit in reader output";
        return false;
      }
      c[k] = static_cast<uint8_t>(high << 4 | low);
    }
    colours[i] = rgb{c[0], c[1], c[2]};
  }
  *width = w;
  *height = h;
  *pixels = std::move(colours);
  if (mode != nullptr) *mode = chosen_mode;
  return true;
#endif
}

}  // namespace testing_support
