// Colour words of the game (16 bits, high byte first: bits 14-10 blue,
// 9-5 green, 4-0 red) and BMP colour tables (blue, green, red, 0).
#pragma once

#include <cstdint>

#include "common/result_codes.h"

// Writes out[0..2] = blue, green, red of one colour word, each field << 3.
result_t conv_ss_col(uint16_t value, uint8_t* out);

// Converts count stored colour words (2 bytes each) into count 4-byte entries.
result_t conv_ss_pal(const uint8_t* words, uint8_t* table, uint32_t count);
