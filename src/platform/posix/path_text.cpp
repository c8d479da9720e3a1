/*
 * Path text for a host whose paths are plain bytes: '/' alone separates, no name has a drive
 * prefix, and conversions copy the bytes unchanged.
 */
#include "platform/path_text.h"

#include "common/ascii.h"

const char kPathSeparator = '/';

bool is_path_separator(char c) { return c == '/'; }

size_t drive_prefix_length(std::string_view) { return 0; }

// The narrow text is the path's own bytes.
std::filesystem::path platform_path(std::string_view text) try {
  return std::filesystem::path(std::string(text));
} catch (...) {
  // An empty path also stands for a failed allocation.
  return {};
}

std::string platform_path_text(const std::filesystem::path& path) try {
  return path.native();
} catch (...) {
  return {};
}

bool same_file_name(std::string_view a, std::string_view b) { return ascii_equal_folded(a, b); }

// Folds case one char at a time, so "A.TXT" and "a.txt" share a key.
std::string file_name_key(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = ascii_lower(c);
  return key;
}

std::string platform_file_text(std::string text) { return text; }
