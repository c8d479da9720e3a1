#include "graphics/cut_0img.h"

#include <cstddef>
#include <cstring>

#include "common/heap_block.h"

result_t cut_0img(const void* source, void* destination, uint32_t* width, uint32_t* height,
                  uint32_t columns, uint32_t rows, uint16_t bits_per_entry) {
  const uint8_t entry = static_cast<uint8_t>(bits_per_entry / 8);
  // Sizes beyond 32 bits cannot be a map; refusing them keeps every offset below in range.
  const uint64_t row_size64 = uint64_t{entry} * columns;
  const uint64_t map_size64 = row_size64 * rows;
  if (map_size64 == 0 || map_size64 > UINT32_MAX || source == nullptr || destination == nullptr)
    return RES_BAD_ARG;
  const size_t row_size = static_cast<size_t>(row_size64);
  const size_t map_size = static_cast<size_t>(map_size64);

  const bool in_place = source == destination;
  heap_block area(in_place ? map_size : row_size);
  if (!area) return RES_NO_MEMORY;
  const uint8_t* zero = area.get();  // one row of zeros: the reference for every comparison
  std::memset(area.get(), 0, row_size);

  const uint8_t* map = static_cast<const uint8_t*>(source);
  auto row_empty = [&](size_t r) { return std::memcmp(map + r * row_size, zero, row_size) == 0; };
  // An entry is empty when its bytes are all zero: tested byte by byte, since
  // a call per entry would cost more than the test.
  auto column_empty = [&](size_t c, size_t first, size_t last) {
    for (size_t r = first; r <= last; ++r) {
      const uint8_t* at = map + r * row_size + c * entry;
      for (size_t k = 0; k < entry; ++k) {
        if (at[k] != zero[k]) return false;
      }
    }
    return true;
  };

  size_t top = 0;
  while (top < rows && row_empty(top)) ++top;
  if (top == rows) return RES_BAD_ARG;
  size_t bottom = rows - 1;
  while (bottom > top && row_empty(bottom)) --bottom;
  // Row top is not empty, so both column scans stop inside the map.
  size_t left = 0;
  while (column_empty(left, top, bottom)) ++left;
  size_t right = columns - 1;
  while (column_empty(right, top, bottom)) --right;

  const size_t kept_columns = right - left + 1;
  const size_t kept_rows = bottom - top + 1;
  if (width != nullptr) *width = static_cast<uint32_t>(kept_columns);
  if (height != nullptr) *height = static_cast<uint32_t>(kept_rows);

  // Moving rows forward inside the same buffer would overwrite rows still to be read.
  if (in_place) {
    std::memcpy(area.get(), map, map_size);
    map = area.get();
  }
  uint8_t* out = static_cast<uint8_t*>(destination);
  const size_t kept_row_size = kept_columns * entry;
  for (size_t i = 0; i < kept_rows; ++i)
    std::memcpy(out + i * kept_row_size, map + (top + i) * row_size + left * entry, kept_row_size);
  return RES_OK;
}
