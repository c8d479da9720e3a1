#include "platform/os_error.h"

#include <cerrno>
#include <cstring>

// Making the string can throw for want of memory; the handler then gives a fixed text.
std::string os_error_text(int error) try { return std::strerror(error); } catch (...) {
  return "system error";
}

int os_last_error() { return errno; }

void os_clear_last_error() { errno = 0; }

int os_write_fault() { return EIO; }

bool os_error_is_system(const std::error_code& error) {
  return error.category() == std::system_category() || error.category() == std::generic_category();
}
