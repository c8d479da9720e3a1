#include "program/drive_letter.h"

#include <string>

#include "common/ascii.h"
#include "platform/drives.h"

std::filesystem::path mapped_drive(char letter) {
  std::string variable = "TESK_DRIVE_";
  variable += ascii_upper(letter);
  std::filesystem::path mapped = platform_env_path(variable.c_str());
  if (!mapped.empty()) return mapped;
  return platform_default_drive(letter);
}

std::unique_ptr<disc_source> open_drive(char letter) {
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
