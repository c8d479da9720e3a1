/*
 * Starts the reader script through the shell, gathers all that it prints into one string, and
 * turns hexadecimal text back into bytes for the callers. Whether Pillow can be used is settled at
 * build time by TESK_PILLOW_MISSING. On Windows no process is started and a read fails with that
 * reason.
 */
#include "support/pillow.h"

#include <cstdio>

namespace testing_support {

namespace {

#if !defined(_WIN32)
// Quotes text for the POSIX shell.
std::string quoted(const std::string& text) {
  std::string out = "'";
  // Single quotes keep everything literal except a quote, which has to close the text, stand
  // escaped and reopen it: a'b becomes 'a'\''b'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}
#endif

// Upper-case digits give -1 too, which makes decode_hex fail.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

const char* pillow_missing() {
  static const char* const why = TESK_PILLOW_MISSING;
  return *why == '\0' ? nullptr : why;
}

bool run_pillow_reader(const char* format, const std::filesystem::path& path, std::string* output,
                       std::string* error) {
#if defined(_WIN32)
  (void)format;
  (void)path;
  (void)output;
  if (error != nullptr) *error = pillow_missing();
  return false;
#else
  const std::string command = quoted(TESK_PYTHON) + " " +
                              quoted(TESK_SOURCE_DIR "/tests/support/read_picture.py") + " " +
                              format + " " + quoted(path.string()) + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (error != nullptr) *error = "cannot start " TESK_PYTHON;
    return false;
  }
  output->clear();
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
  // Nonzero covers a failing exit as well as death by a signal; through 2>&1 the output then holds
  // the complaint.
  if (::pclose(pipe) != 0) {
    if (error != nullptr) *error = *output;
    return false;
  }
  return true;
#endif
}

bool decode_hex(const std::string& hex, std::vector<uint8_t>* bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes->resize(hex.size() / 2);
  for (size_t i = 0; i < bytes->size(); ++i) {
    // The text 4f gives 4 and 15, so the byte is 4 << 4 | 15 = 79.
    const int high = hex_digit(hex[2 * i]);
    const int low = hex_digit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    (*bytes)[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

}  // namespace testing_support
