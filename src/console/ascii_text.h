// Case folding of command-line words and file names: ASCII letters only,
// whatever the locale.
#pragma once

#include <string_view>

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

inline bool equal_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

inline bool ends_with_folded(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() &&
         equal_folded(text.substr(text.size() - ending.size()), ending);
}
