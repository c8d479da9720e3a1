#include "program/drive_letter.h"

#include <string>

#include "common/ascii.h"
#include "platform/drives.h"

namespace {

// What TESK_DRIVE_<L> names; empty when it is not set.
std::filesystem::path drive_variable(char letter) {
  std::string variable = "TESK_DRIVE_";
  variable += ascii_upper(letter);
  return platform_env_path(variable.c_str());
}

}  // namespace

std::filesystem::path mapped_drive(char letter) {
  std::filesystem::path mapped = drive_variable(letter);
  if (!mapped.empty()) return mapped;
  return platform_default_drive(letter);
}

std::unique_ptr<disc_source> open_drive(char letter) {
  // A drive of the host's own (Windows) is read as the file system finds each
  // file: an empty drive or one that cannot be listed gives "not found".
  if (platform_has_drive_letters() && drive_variable(letter).empty())
    return host_drive_source(platform_default_drive(letter));
  std::unique_ptr<disc_source> source;
  reason why;
  switch (open_source(mapped_drive(letter), &source, &why)) {
    case source_outcome::opened:
      return source;
    case source_outcome::unreadable:
      return damaged_source(std::move(why));
    case source_outcome::not_disc:
      break;
  }
  return nullptr;
}
