/*
 * Maps a drive letter to a folder under /mnt ('C' gives "/mnt/c") and reads paths from environment
 * variables.
 */
#include "platform/drives.h"

#include <cstdlib>

#include "common/ascii.h"

std::string platform_default_drive(char letter) {
  return std::string("/mnt/") + ascii_lower(letter);
}

bool platform_has_drive_letters() { return false; }

std::filesystem::path platform_env_path(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to nothing counts as unset.
  if (value == nullptr || *value == '\0') return {};
  return std::filesystem::path(value);
}
