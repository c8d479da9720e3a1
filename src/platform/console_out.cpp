#include "platform/console_out.h"

#include <cstdio>

#include "platform/os_error.h"

namespace {

int write_stream(std::FILE* stream, const char* text, size_t length) {
  os_clear_last_error();
  const bool written = std::fwrite(text, 1, length, stream) == length;
  if (std::fflush(stream) == 0 && written) return 0;
  const int error = os_last_error();
  std::clearerr(stream);
  return error != 0 ? error : os_write_fault();
}

}  // namespace

int platform_write_out(const char* text, size_t length) {
  return write_stream(stdout, text, length);
}

int platform_write_err(const char* text, size_t length) {
  return write_stream(stderr, text, length);
}
