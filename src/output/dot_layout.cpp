/*
 * Checks a dot image and derives the sizes that the encoders rely on; on a refusal layout is left
 * untouched, so it may be read only after a result of 0.
 */
#include "output/dot_layout.h"

result_t check_dot_image(const dot_image& image, dot_layout* layout) {
  const uint16_t bits = image.bits;
  if (bits != 24 && bits != 8 && bits != 4 && bits != 1) return RES_BAD_ARG;
  if (bits < 16 && image.table == nullptr) return RES_BAD_ARG;
  if (image.dots == nullptr || image.width == 0 || image.height == 0) return RES_BAD_ARG;

  // The BMP file's size field must hold the total, so every image addresses.
  const uint64_t row_size = (uint64_t{image.width} * bits + 31) / 32 * 4;
  const uint32_t table_size = bits < 16 ? 4u << bits : 0;
  const uint64_t bmp_size = kBmpHeadersSize + table_size + row_size * image.height;
  if (bmp_size > UINT32_MAX) return RES_BAD_ARG;

  layout->row_size = static_cast<size_t>(row_size);
  // Rounds up to whole bytes, not words: 3 dots at 24 bits give 9 here and 12 in row_size.
  layout->line_size = static_cast<size_t>((uint64_t{image.width} * bits + 7) / 8);
  layout->table_size = table_size;
  layout->bmp_size = static_cast<uint32_t>(bmp_size);
  return RES_OK;
}
