// Writes a dot image (row 0 on top, rows padded to 4 bytes) as a PNG file:
// indexed colour with the picture's own palette for 1, 4 and 8 bits per dot,
// RGB for 24.
#pragma once

#include <cstdint>

#include "console/result_codes.h"
#include "graphics/dot_image.h"

// The arguments, the "done" line and the results are those of bmp_out.
result_t png_out(const char* path, const uint8_t* table, const uint8_t* dots, uint32_t width,
                 uint32_t height, uint16_t bits, picture_commit* commit = nullptr);

// The bytes of the rows as a PNG file holds them before compression (the
// writer's and the benchmarks' input): for each row a filter byte (none),
// then its dots, red first for 24 bits, with the unused low bits of a last,
// partly filled byte cleared.
inline size_t png_rows_size(const dot_layout& layout, uint32_t height) {
  return (1 + layout.line_size) * height;
}

// Writes png_rows_size(layout, height) bytes of rows from the dot image that
// check_dot_image described in layout.
void png_put_rows(const uint8_t* dots, const dot_layout& layout, uint32_t width, uint32_t height,
                  uint16_t bits, uint8_t* rows);
