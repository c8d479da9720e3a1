#include "platform/path_text.h"

#include <windows.h>

#include <climits>

#include "common/ascii.h"

const char kPathSeparator = '\\';

bool is_path_separator(char c) { return c == '\\' || c == '/'; }

size_t drive_prefix_length(std::string_view text) {
  return text.size() >= 2 && text[1] == ':' ? 2 : 0;
}

// Both conversions give an empty path or text when memory runs out: the file
// operation that follows then fails as any unusable name does.
std::filesystem::path platform_path(std::string_view text) try {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return std::filesystem::path(std::move(wide));
} catch (...) {
  return {};
}

std::string platform_path_text(const std::filesystem::path& path) try {
  const std::wstring& wide = path.native();
  if (wide.empty() || wide.size() > INT_MAX) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string text(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                      nullptr, nullptr);
  return text;
} catch (...) {
  return {};
}

bool same_file_name(std::string_view a, std::string_view b) {
  // The file system drops trailing dots and blanks from a name it creates.
  const auto trimmed = [](std::string_view name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
    return platform_path(name).native();
  };
  const std::wstring x = trimmed(a);
  const std::wstring y = trimmed(b);
  if (x.size() > INT_MAX || y.size() > INT_MAX) return false;
  return CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(),
                              static_cast<int>(y.size()), TRUE) == CSTR_EQUAL;
}

std::string file_name_key(std::string_view name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  // Case is folded over all of Unicode, where a letter beyond ASCII may match
  // one within it (U+0131 and I, U+017F and S): those letters and everything
  // beyond ASCII count alike; the rest of ASCII stands, in lower case.
  const std::wstring wide = platform_path(name).native();
  std::string key(wide.size(), '?');
  for (size_t i = 0; i < wide.size(); ++i) {
    const wchar_t c = wide[i];
    if (c >= 0x80) continue;
    const char lower = ascii_lower(static_cast<char>(c));
    if (lower != 'i' && lower != 's') key[i] = lower;
  }
  return key;
}

std::string platform_file_text(std::string text) {
  if (text.empty() || text.size() > INT_MAX) return text;
  const int size = static_cast<int>(text.size());
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0) > 0)
    return text;
  try {
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    if (n <= 0) return text;
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), n);
    const std::string converted = platform_path_text(std::filesystem::path(std::move(wide)));
    return converted.empty() ? text : converted;
  } catch (...) {
    return text;
  }
}
