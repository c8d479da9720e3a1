// Pattern name maps: rows of 16-bit entries naming 16 x 16-dot characters
// (bits 15-12 bank, 11-0 character number in units of 128 bytes).
#pragma once

#include <cstdint>

#include "common/result_codes.h"

// Merges the two stored 32 x 32 pages (4096 bytes) into one 64 x 32 map.
// Source and destination may overlap.
result_t double_pnb(const void* source, void* destination);

// Converts count stored (big-endian) entries in place to native numbers,
// finds the colour mode (4, 8, 16; plus 1 when banks are mixed) and makes the
// character numbers relative to the lowest one.
result_t opti_ss_pnb(uint16_t* map, uint16_t* mode, uint32_t count);
