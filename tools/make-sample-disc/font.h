// A small 5 x 7 dot font for the pictures' names.
#pragma once

#include <cstdint>

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// Rows of the glyph for c, top row first, bit 4 the leftmost dot; a blank
// glyph for characters the font lacks. Letters are upper case only.
const uint8_t* glyph_rows(char c);
