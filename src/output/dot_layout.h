// How the picture writers lay out a dot image: the sizes of its rows, of its
// colour table and of the BMP file it makes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/result_codes.h"
#include "graphics/dot_image.h"

// The 14-byte file header and 40-byte information header of a BMP file.
inline constexpr uint32_t kBmpHeadersSize = 54;

struct dot_layout {
  size_t row_size;      // bytes of one row in the dot image (and in a BMP file)
  size_t line_size;     // bytes that hold one row's dots, without the padding
  uint32_t table_size;  // bytes of colour table: 4 x 2^bits, or 0 for 24 bits
  uint32_t bmp_size;    // bytes of the whole BMP file
};

// Checks a writer's picture (bits 1, 4, 8 or 24; a table for 1, 4 and 8
// bits; dots; a width and height of at least 1; a BMP file of this size
// within 4 GiB) and fills layout. Returns 0 or -501.
result_t check_dot_image(const dot_image& image, dot_layout* layout);
