/*
 * Asks the shell for the user's Pictures folder and gives its path as text, empty when the call
 * fails.
 */
#include "platform/known_folders.h"

#include <shlobj.h>
#include <windows.h>

#include <filesystem>

#include "platform/path_text.h"

std::string platform_pictures_folder() {
  PWSTR wide = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DEFAULT, nullptr, &wide) == S_OK)
    folder = platform_path_text(std::filesystem::path(wide));
  // Due after a failed call too; null is accepted.
  CoTaskMemFree(wide);
  return folder;
}
