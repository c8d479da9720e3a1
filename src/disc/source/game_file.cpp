// Looks a game file up in a source.
#include "disc/source/game_file.h"

#include <exception>

#include "disc/source/disc_source.h"

game_file_lookup find_game_file(disc_source* source, const char* name) {
  if (source == nullptr || name == nullptr || *name == '\0') return game_file_lookup{};
  // Names and paths take small allocations; running out of memory there
  // leaves the source as unreadable as damage would.
  try {
    return source->find(name);
  } catch (const std::exception&) {
    game_file_lookup lookup;
    lookup.outcome = lookup_outcome::unreadable;
    lookup.why = reason_id::out_of_memory;
    return lookup;
  }
}

game_file_lookup found_game_file(std::unique_ptr<game_file> file) {
  game_file_lookup lookup;
  lookup.outcome = file != nullptr ? lookup_outcome::found : lookup_outcome::unreadable;
  if (file == nullptr) lookup.why = reason_id::out_of_memory;
  lookup.file = std::move(file);
  return lookup;
}
