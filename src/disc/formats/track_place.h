// Where an image format puts its first data track: the common result of the
// descriptor readers (Alcohol, CloneCD, Nero, DiscJuggler), which
// settle_track turns into a sector layout.
#pragma once

#include <cstdint>
#include <filesystem>

struct track_place {
  std::filesystem::path file;  // the file holding the track; empty: the file examined
  uint64_t start = 0;          // byte offset of the track's first sector (index 1)
  uint32_t stride = 0;         // bytes stored per sector
  uint64_t count = 0;          // sectors in the track; 0: up to end
  uint64_t end = 0;            // bytes of the file that hold sectors; 0: all of it
};
