// ASCII letters, digits and case folding for file names, drive letters and
// keywords. These are ASCII whatever the host: the C library's <cctype>
// follows the locale (under a Turkish one 'I' and 'i' do not fold into each
// other, under a Latin-1 one bytes of UTF-8 names would), so it is not used
// on such text. Bytes outside ASCII are left as they are.
#pragma once

#include <cstddef>
#include <string_view>

constexpr bool ascii_is_upper(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool ascii_is_lower(int c) { return c >= 'a' && c <= 'z'; }
constexpr bool ascii_is_letter(int c) { return ascii_is_upper(c) || ascii_is_lower(c); }
constexpr bool ascii_is_digit(int c) { return c >= '0' && c <= '9'; }

constexpr char ascii_lower(char c) {
  return ascii_is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char ascii_upper(char c) {
  return ascii_is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when a and b differ at most in the case of ASCII letters.
constexpr bool ascii_equal_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// True when text ends in ending, but for the case of ASCII letters.
constexpr bool ascii_ends_with_folded(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() &&
         ascii_equal_folded(text.substr(text.size() - ending.size()), ending);
}
