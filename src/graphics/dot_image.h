// A picture as the jobs make it: dots, row 0 on top, each row padded to a
// multiple of 4 bytes, with the colour table that goes with them.
#pragma once

#include <cstdint>

struct dot_image {
  // 2^bits entries of blue, green, red, 0 for 1, 4 and 8 bits; none for 24.
  const uint8_t* table = nullptr;
  const uint8_t* dots = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bits = 0;  // 1, 4, 8 or 24 bits a dot
};
