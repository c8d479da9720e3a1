#include "platform/path_text.h"

#include <climits>

#include "common/ascii.h"

#if defined(_WIN32)
#include <windows.h>
#endif

// Both conversions give an empty path or text when memory runs out: the file
// operation that follows then fails as any unusable name does.
std::filesystem::path platform_path(std::string_view text) try {
#if defined(_WIN32)
  if (text.empty() || text.size() > INT_MAX) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return std::filesystem::path(std::move(wide));
#else
  return std::filesystem::path(std::string(text));
#endif
} catch (...) {
  return {};
}

std::string platform_path_text(const std::filesystem::path& path) try {
#if defined(_WIN32)
  const std::wstring& wide = path.native();
  if (wide.empty() || wide.size() > INT_MAX) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string text(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                      nullptr, nullptr);
  return text;
#else
  return path.native();
#endif
} catch (...) {
  return {};
}

size_t path_name_start(std::string_view text) {
  size_t start = text.size();
  while (start > 0 && !is_path_separator(text[start - 1])) --start;
#if defined(_WIN32)
  if (start == 0 && text.size() >= 2 && text[1] == ':') start = 2;
#endif
  return start;
}

std::string host_separators(std::string text) {
  for (char& c : text) {
    if (is_path_separator(c)) c = kPathSeparator;
  }
  return text;
}

std::string path_join(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  if (!joined.empty() && !is_path_separator(joined.back())) joined += kPathSeparator;
  joined += name;
  return joined;
}

bool same_file_name(std::string_view a, std::string_view b) {
#if defined(_WIN32)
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
#else
  return ascii_equal_folded(a, b);
#endif
}

std::string platform_file_text(std::string text) {
#if defined(_WIN32)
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
#else
  return text;
#endif
}
