// Maps a logical path (drive root and file name) to its source and looks the
// file up there.
#include "disc/source/game_file.h"

#include <exception>
#include <string>

#include "common/ascii.h"
#include "disc/source/disc_source.h"
#include "disc/source/drive_binding.h"
#include "platform/path_text.h"

namespace {

game_file_lookup lookup_game_file(const char* logical_path) {
  if (logical_path == nullptr) return game_file_lookup{};
  const std::string path(logical_path);
  const bool drive_path =
      path.size() > 3 && ascii_is_letter(path[0]) && path[1] == ':' && path[2] == '\\';
  // Anything else is taken as a host path as it stands.
  if (!drive_path) return find_host_file(platform_path(path));

  const char letter = path[0];
  const char* name = logical_path + 3;
  if (disc_source* bound = bound_drive(letter)) return bound->find(name);
  const std::filesystem::path mapped = mapped_drive(letter);
  // The host's own drive: the file system does its own name lookup.
  if (mapped.empty()) return find_host_file(platform_path(path));
  // Opened for this lookup alone; a run binds its sources instead.
  std::unique_ptr<disc_source> source;
  std::string why;
  switch (open_source(mapped, &source, &why)) {
    case source_outcome::opened:
      return source->find(name);
    case source_outcome::unreadable: {
      game_file_lookup lookup;
      lookup.outcome = lookup_outcome::unreadable;
      lookup.damage = why;
      return lookup;
    }
    case source_outcome::not_disc:
      break;
  }
  return game_file_lookup{};
}

}  // namespace

game_file_lookup find_game_file(const char* logical_path) {
  // Names and paths take small allocations; running out of memory there
  // leaves the source as unreadable as damage would.
  try {
    return lookup_game_file(logical_path);
  } catch (const std::exception&) {
    game_file_lookup lookup;
    lookup.outcome = lookup_outcome::unreadable;
    lookup.damage = "out of memory";
    return lookup;
  }
}
