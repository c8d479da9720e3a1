/*
 * Turns UTF-8 text into a host path and back. On Windows both directions measure first, then
 * convert into a string of exactly that length; elsewhere the path holds the same bytes as the
 * text.
 */
#include "platform/paths.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fs = std::filesystem;

fs::path platform_path(const std::string& utf8) {
#if defined(_WIN32)
  // The system call reports a source length of 0 as an error, so empty text is answered before it.
  if (utf8.empty()) return fs::path();
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return fs::path(wide);
#else
  return fs::path(utf8);
#endif
}

std::string platform_utf8(const fs::path& path) {
#if defined(_WIN32)
  const std::wstring& wide = path.native();
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
#else
  return path.native();
#endif
}
