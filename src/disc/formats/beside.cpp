/*
 * Looks up files in a descriptor's own folder: file_beside cuts a name to its last component and
 * tries it as written before leaving the search to choose_in_directory, and sibling_with_extension
 * builds a name and takes the same path.
 */
#include "disc/formats/beside.h"

#include <system_error>

#include "disc/fs/names.h"
#include "platform/path_text.h"

std::filesystem::path file_beside(const std::filesystem::path& descriptor, std::string_view name) {
  const size_t cut = name.find_last_of("/\\");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  // A drive such as "C:" before the name is no part of it.
  const size_t colon = name.find_last_of(':');
  if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
  if (name.empty() || name == "." || name == "..") return {};
  const std::filesystem::path folder = descriptor.parent_path();
  const std::filesystem::path named = folder / platform_path(name);
  // With ec given, a failed lookup counts as no file instead of throwing.
  std::error_code ec;
  if (std::filesystem::is_regular_file(named, ec)) return named;
  return choose_in_directory(folder.empty() ? "." : folder, name);
}

std::filesystem::path sibling_with_extension(const std::filesystem::path& path,
                                             std::string_view ext) {
  const std::string name = platform_path_text(path.filename());
  const size_t dot = name.find_last_of('.');
  // A name such as ".ccd" has nothing before its dot to build on.
  if (dot == std::string::npos || dot == 0) return {};
  return file_beside(path, name.substr(0, dot) + std::string(ext));
}
