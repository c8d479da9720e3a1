// The ISO 9660 file system of a disc image: its root directory and the files in it.
#pragma once

#include <cstdint>

#include "common/outcome.h"
#include "disc/sectors/sectors.h"

// A run of consecutive sectors holding size bytes of data.
struct iso_extent {
  uint64_t lba = 0;
  uint32_t size = 0;
};

// Finds the root directory named by the primary volume descriptor at sector
// 16. False when that sector holds none with 2048-byte logical blocks.
bool iso_root(disc_sectors& disc, iso_extent* root);

// Looks the file name up among the files of the directory dir, as
// name_choice chooses (disc/names.h); directories and multi-extent files are
// passed over. Unreadable when a sector of the directory cannot be read
// (disc.why() says why).
lookup_outcome iso_find(disc_sectors& disc, const iso_extent& dir, const char* name,
                        iso_extent* file);
