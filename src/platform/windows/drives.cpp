#include "platform/drives.h"

#include <windows.h>

#include "platform/path_text.h"

std::string platform_default_drive(char letter) {
  // The drive root as typed; the file system takes the letter in either case.
  return std::string(1, letter) + ":\\";
}

bool platform_has_drive_letters() { return true; }

std::filesystem::path platform_env_path(const char* name) {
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
}
