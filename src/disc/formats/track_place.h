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

// A track of any kind among those an image lays out, for reading the disc
// whole: place.start is its first stored sector (a stored pregap's, when the
// format keeps one before it), place.count its sectors (0: up to the file's end).
struct listed_track {
  uint32_t number = 0;
  bool audio = false;
  track_place place;
};
