// The track list of a CHD CD image (its CHT2 / CHTR metadata) and where the
// first data track lies among the frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disc/filters/chd/chd_header.h"
#include "disc/sectors/image_bytes.h"

struct chd_track {
  uint64_t first_frame = 0;  // logical frame of the track's sector 0
  uint64_t frames = 0;       // its sectors from there
  uint32_t stored = 0;       // bytes of each sector stored at the frame's start: 2048, 2336, 2352
};

// Finds the first data track. False with *why set when the track list is
// damaged, names a layout that is not read, or holds no data track.
bool chd_find_data_track(image_bytes& file, const chd_header& header, chd_track* track,
                         reason* why);

// One entry of the metadata chain: its tag, flags, the place of its data and
// the next entry's offset (0 for none).
struct chd_metadata_entry {
  uint32_t tag = 0;
  uint8_t flags = 0;
  uint32_t length = 0;
  uint64_t data = 0;
  uint64_t next = 0;
};

// Reads the entry header at file offset at. False with *why set when it, or
// its data, lies outside the file.
bool chd_metadata_at(image_bytes& file, uint64_t at, chd_metadata_entry* entry, reason* why);

// A track of the list, every kind: its frames from first_frame on (a stored
// pregap included, the padding to 4 frames after it not).
struct chd_listed_track {
  uint32_t number = 0;
  chd_track place;
  bool audio = false;
  uint32_t mode = 0;  // 1 or 2 for data, 0 for audio
  uint64_t lba = 0;   // the disc's sector at its first frame (track 1's is 0)
};

// Lists every track. False with *why set when the track list is damaged,
// missing or names a layout that is not read.
bool chd_list_tracks(image_bytes& file, const chd_header& header,
                     std::vector<chd_listed_track>* list, reason* why);
