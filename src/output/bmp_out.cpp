#include "output/bmp_out.h"

#include <cstddef>
#include <cstring>

#include "output/dot_image.h"
#include "platform/staged_file.h"

namespace {

constexpr uint32_t kMaxTableSize = 1024;

void put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void put32(uint8_t* at, uint32_t value) {
  put16(at, value);
  put16(at + 2, value >> 16);
}

}  // namespace

result_t bmp_out(const char* path, const uint8_t* table, const uint8_t* dots, uint32_t width,
                 uint32_t height, uint16_t bits, picture_commit* commit) {
  dot_layout layout;
  const result_t checked = check_dot_image(path, table, dots, width, height, bits, &layout);
  if (checked != RES_OK) return checked;
  const uint32_t table_size = layout.table_size;

  staged_file file;
  const result_t created = file.create(path);
  if (created != RES_OK) return finish_picture(file, path, created, commit);

  uint8_t head[kBmpHeadersSize + kMaxTableSize] = {'B', 'M'};
  put32(head + 2, layout.bmp_size);
  put32(head + 10, kBmpHeadersSize + table_size);
  put32(head + 14, 40);
  put32(head + 18, width);
  put32(head + 22, height);  // positive: the bottom row comes first
  put16(head + 26, 1);
  put16(head + 28, bits);
  put32(head + 34, layout.bmp_size - kBmpHeadersSize - table_size);
  if (table_size > 0) std::memcpy(head + kBmpHeadersSize, table, table_size);
  const size_t row = layout.row_size;
  // Many rows go to the file in one call, without being copied.
  staged_file::piece pieces[staged_file::kMaxPieces];
  size_t n = 0;
  pieces[n++] = {head, kBmpHeadersSize + table_size};
  for (size_t r = height; r-- > 0;) {
    pieces[n++] = {dots + r * row, row};
    if (n == staged_file::kMaxPieces || r == 0) {
      if (!file.write(pieces, n)) return finish_picture(file, path, RES_WRITE_FAILED, commit);
      n = 0;
    }
  }
  return finish_picture(file, path, RES_OK, commit);
}
