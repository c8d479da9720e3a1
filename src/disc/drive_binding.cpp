#include "disc/drive_binding.h"

#include <optional>

#include "platform/ascii.h"

namespace {

std::optional<std::filesystem::path> g_bound[26];

// 0 to 25 for the letter in either case; -1 for any other character.
int slot(char letter) {
  return ascii_is_letter(letter) ? ascii_upper(letter) - 'A' : -1;
}

}  // namespace

bool bind_drive(char letter, const std::filesystem::path& source) {
  const int i = slot(letter);
  if (i < 0) return false;
  g_bound[i] = source;
  return true;
}

void unbind_drive(char letter) {
  const int i = slot(letter);
  if (i >= 0) g_bound[i].reset();
}

const std::filesystem::path* bound_drive(char letter) {
  const int i = slot(letter);
  return i >= 0 && g_bound[i] ? &*g_bound[i] : nullptr;
}
