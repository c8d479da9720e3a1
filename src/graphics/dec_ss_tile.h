// Character decoding: a prepared map and character data become a dot image.
#pragma once

#include <cstdint>

#include "common/result_codes.h"

// Decodes width x height map entries into a dot image of width * 16 by
// height * 16 dots (rows of width * 2 * mode bytes). dots may be the buffer
// that holds chars. Mirrored entries are rewritten to the character read.
// Returns 0, -501, -202 (odd colour mode) or -503.
result_t dec_ss_tile(const uint8_t* chars, uint8_t* dots, uint16_t* map, uint32_t data_size,
                     uint32_t width, uint32_t height, uint16_t mode);

// Mirrors one 8-dot line of mode bits per dot left to right.
result_t flip_h_line(const uint8_t* source, uint8_t* destination, uint16_t mode);
