// Paths inside the tool are UTF-8 text on every host; these turn them into
// the host's own path form and back.
#pragma once

#include <filesystem>
#include <string>

// The host path of UTF-8 text (wide on Windows).
std::filesystem::path platform_path(const std::string& utf8);

// The UTF-8 text of a host path.
std::string platform_utf8(const std::filesystem::path& path);

// The separator the host's users write between folders and files.
inline constexpr char kPathSeparator =
#if defined(_WIN32)
    '\\';
#else
    '/';
#endif

// True for the characters that end a folder name in a path the user typed.
inline bool is_path_separator(char c) {
#if defined(_WIN32)
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}
