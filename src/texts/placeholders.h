// Texts with placeholders: %s or %u, each put in as given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "texts/con_out.h"

// The format with its placeholder number index (%s or %u, kind the letter)
// replaced by put(index, kind) as given, and its other text, the tool's own
// words; when for_console, the words as con_own_text gives them and what
// is put in as con_name does.
template <typename Put>
std::string fill_placeholders(std::string_view format, bool for_console, Put put) {
  const auto own = [for_console](std::string_view text) {
    return for_console ? con_own_text(text) : std::string(text);
  };
  std::string text;
  size_t from = 0;
  size_t index = 0;
  for (size_t at; (at = format.find('%', from)) != std::string_view::npos; from = at + 2) {
    text += own(format.substr(from, at - from));
    const std::string given = put(index++, format.substr(at + 1, 1) == "u" ? 'u' : 's');
    text += for_console ? con_name(given) : given;
  }
  return text + own(format.substr(from));
}
