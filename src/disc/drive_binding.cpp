/*
 * Keeps one optional source for each drive letter in a table shared by the whole process. Binding
 * looks at the file system once and stores the kind beside the path; lookups read the table alone.
 */
#include "disc/drive_binding.h"

#include <optional>
#include <system_error>

#include "platform/ascii.h"

namespace {

std::optional<bound_source> g_bound[26];

// 0 to 25 for the letter in either case; -1 for any other character.
int slot(char letter) { return ascii_is_letter(letter) ? ascii_upper(letter) - 'A' : -1; }

}  // namespace

bound_source::kind_t source_kind(const std::filesystem::path& path) {
  std::error_code ec;
  // With an error code this does not throw; a failed look counts as missing.
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (std::filesystem::is_directory(status)) return bound_source::folder;
  if (std::filesystem::is_regular_file(status)) return bound_source::image;
  return bound_source::missing;
}

bool bind_drive(char letter, const std::filesystem::path& source) {
  const int i = slot(letter);
  if (i < 0) return false;
  g_bound[i] = bound_source{source, source_kind(source)};
  return true;
}

void unbind_drive(char letter) {
  const int i = slot(letter);
  if (i >= 0) g_bound[i].reset();
}

const bound_source* bound_drive(char letter) {
  const int i = slot(letter);
  // Points into the table, so rebinding or unbinding the letter affects it.
  return i >= 0 && g_bound[i] ? &*g_bound[i] : nullptr;
}
