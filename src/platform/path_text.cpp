#include "platform/path_text.h"

bool is_bare_drive(std::string_view text) {
  return !text.empty() && drive_prefix_length(text) == text.size();
}

size_t path_name_start(std::string_view text) {
  size_t start = text.size();
  while (start > 0 && !is_path_separator(text[start - 1])) --start;
  if (start == 0) start = drive_prefix_length(text);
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
