// The ISO 9660 file system of a disc image: its root directory and the files in it.
#pragma once

#include <cstdint>

#include "console/disc_sectors.h"

// A run of consecutive sectors holding size bytes of data.
struct iso_extent {
  uint64_t lba = 0;
  uint32_t size = 0;
};

// Finds the root directory named by the primary volume descriptor at sector
// 16. False when that sector holds none with 2048-byte logical blocks.
bool iso_root(disc_sectors& disc, iso_extent* root);

// Finds the file name in the directory dir: the entry named exactly so, or
// else the first (in name order) that matches it ignoring case, a version
// suffix (";1") and the dot that ends a name without extension.
bool iso_find(disc_sectors& disc, const iso_extent& dir, const char* name, iso_extent* file);
