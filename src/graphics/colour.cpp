/*
 * Turns colour words into BMP table entries, the table conversion using the single-word one for
 * each entry.
 */
#include "graphics/colour.h"

#include <cstddef>

result_t conv_ss_col(uint16_t value, uint8_t* out) {
  if (out == nullptr) return RES_BAD_ARG;
  // Full blue, 0x7C00, gives 31 << 3 = 248, not 255; bit 15 is masked away.
  out[0] = static_cast<uint8_t>(((value >> 10) & 0x1F) << 3);
  out[1] = static_cast<uint8_t>(((value >> 5) & 0x1F) << 3);
  out[2] = static_cast<uint8_t>((value & 0x1F) << 3);
  return RES_OK;
}

result_t conv_ss_pal(const uint8_t* words, uint8_t* table, uint32_t count) {
  if (count == 0 || words == nullptr || table == nullptr) return RES_BAD_ARG;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t value = static_cast<uint16_t>(words[2 * i] << 8 | words[2 * i + 1]);
    conv_ss_col(value, table + 4 * i);  // cannot fail: the entry is present
    table[4 * i + 3] = 0;
  }
  return RES_OK;
}
