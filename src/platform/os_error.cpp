/*
 * Fetches the last system error number and turns numbers or library error codes into text, with
 * fixed wording as the fallback. Call os_last_error straight after the failure, since later calls
 * may overwrite the value.
 */
#include "platform/os_error.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#endif

std::string os_error_text(int error) try {
#if defined(_WIN32)
  wchar_t* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
  // through the cast pointer, hence the LocalFree below.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out;
  if (n > 0 && text != nullptr) {
    // The first conversion only measures, the second fills; n leaves out the terminator, so none
    // ends up in out.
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
#else
  return std::strerror(error);
#endif
} catch (...) {
  return "system error";
}

int os_last_error() {
#if defined(_WIN32)
  return static_cast<int>(GetLastError());
#else
  return errno;
#endif
}

std::string os_error_text(const std::error_code& error) {
  if (error.category() == std::system_category()) return os_error_text(error.value());
#if !defined(_WIN32)
  // Here generic codes are errno values as well; on Windows they are not GetLastError codes, so
  // they go to message() instead.
  if (error.category() == std::generic_category()) return os_error_text(error.value());
#endif
  try {
    return error.message();
  } catch (...) {
    return "system error";
  }
}
