// The track list of a CHD CD image (its CHT2 / CHTR metadata) and where the
// first data track lies among the frames.
#pragma once

#include <cstdint>
#include <string>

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
