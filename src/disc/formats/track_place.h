// Where an image format puts its first data track: the common result of the
// descriptor readers (Alcohol, CloneCD, Nero, DiscJuggler), which the image
// opener turns into a sector layout.
#pragma once

#include <cstdint>
#include <filesystem>
#include <utility>

#include "common/fits.h"
#include "disc/sectors/image_bytes.h"

// What a format reader made of a file.
enum class probe {
  other,    // not this format: its signature is absent
  found,    // the data track was located
  refused,  // this format, but one that is not read; why says what is wrong
  damaged,  // this format, with sectors that cannot be served (cut short, failing its checksum)
};

struct track_place {
  std::filesystem::path file;  // the file holding the track; empty: the file examined
  uint64_t start = 0;          // byte offset of the track's first sector (index 1)
  uint32_t stride = 0;         // bytes stored per sector
  uint64_t count = 0;          // sectors in the track; 0: up to end
  uint64_t end = 0;            // bytes of the file that hold sectors; 0: all of it
};

// Sets *why and returns probe::refused.
inline probe refuse_as(reason* why, reason found) {
  *why = std::move(found);
  return probe::refused;
}

// Sets *why and returns probe::damaged.
inline probe damage_as(reason* why, reason found) {
  *why = std::move(found);
  return probe::damaged;
}
