#include "disc/source/drive_binding.h"

#include <memory>

#include "common/ascii.h"
#include "platform/drives.h"

namespace {

std::unique_ptr<disc_source> g_bound[26];

// 0 to 25 for the letter in either case; -1 for any other character.
int slot(char letter) { return ascii_is_letter(letter) ? ascii_upper(letter) - 'A' : -1; }

}  // namespace

source_outcome bind_drive(char letter, const std::filesystem::path& source, reason* why) {
  const int i = slot(letter);
  if (i < 0) return source_outcome::not_disc;
  g_bound[i].reset();
  return open_source(source, &g_bound[i], why);
}

std::filesystem::path mapped_drive(char letter) {
  std::string variable = "TESK_DRIVE_";
  variable += ascii_upper(letter);
  // A variable that is set wins over the host's own drive of that letter, so
  // that raw images and cue sheets work on Windows as well.
  std::filesystem::path mapped = platform_env_path(variable.c_str());
  if (!mapped.empty() || platform_has_drive_letters()) return mapped;
  return platform_default_drive(letter);
}

bool bind_mapped_drive(char letter) {
  const std::filesystem::path source = mapped_drive(letter);
  return !source.empty() && bind_drive(letter, source) == source_outcome::opened;
}

void unbind_drive(char letter) {
  const int i = slot(letter);
  if (i >= 0) g_bound[i].reset();
}

disc_source* bound_drive(char letter) {
  const int i = slot(letter);
  return i >= 0 ? g_bound[i].get() : nullptr;
}
