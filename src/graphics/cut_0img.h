// Cuts the all-zero border off a map and moves the kept rectangle to the
// start of the destination.
#pragma once

#include <cstdint>

#include "common/result_codes.h"

// destination is the source itself or a buffer that does not overlap it.
// width and height may be null. Returns 0, -501 or -503.
result_t cut_0img(const void* source, void* destination, uint32_t* width, uint32_t* height,
                  uint32_t columns, uint32_t rows, uint16_t bits_per_entry);
