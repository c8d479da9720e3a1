#include "platform/drives.h"

#include <cstdlib>

#include "common/ascii.h"

#if defined(_WIN32)
#include <windows.h>

#include "platform/path_text.h"
#endif

std::string platform_default_drive(char letter) {
#if defined(_WIN32)
  // The drive root as typed; the file system takes the letter in either case.
  return std::string(1, letter) + ":\\";
#else
  return std::string("/mnt/") + ascii_lower(letter);
#endif
}

bool platform_has_drive_letters() {
#if defined(_WIN32)
  return true;
#else
  return false;
#endif
}

std::filesystem::path platform_env_path(const char* name) {
#if defined(_WIN32)
  const std::wstring wide_name = platform_path(name).native();
  if (wide_name.empty()) return {};
  // The size first (with its terminator), then the value; a value that grew
  // in between is asked for again.
  DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  while (size > 1) {
    std::wstring value(size, L'\0');
    const DWORD got = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
    if (got == 0) return {};
    if (got < size) {
      value.resize(got);
      return std::filesystem::path(std::move(value));
    }
    size = got;
  }
  return {};
#else
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return {};
  return std::filesystem::path(value);
#endif
}
