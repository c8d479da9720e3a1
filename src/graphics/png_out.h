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
