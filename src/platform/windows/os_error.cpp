#include "platform/os_error.h"

#include <windows.h>

#include <cerrno>

std::string os_error_text(int error) try {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out;
  if (n > 0 && text != nullptr) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    if (size > 0) {
      out.resize(static_cast<size_t>(size));
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), out.data(), size, nullptr,
                          nullptr);
    }
  }
  if (text != nullptr) LocalFree(text);
  // The system's text ends in a full stop and a line end.
  while (!out.empty() &&
         (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
    out.pop_back();
  if (out.empty()) out = "system error " + std::to_string(error);
  return out;
} catch (...) {
  return "system error";
}

int os_last_error() { return static_cast<int>(GetLastError()); }

// The C library's stream functions set errno, the system calls beneath them
// the last error: both are cleared.
void os_clear_last_error() {
  SetLastError(0);
  errno = 0;
}

int os_write_fault() { return ERROR_WRITE_FAULT; }

// The generic category's numbers are the C library's, not the system's.
bool os_error_is_system(const std::error_code& error) {
  return error.category() == std::system_category();
}
