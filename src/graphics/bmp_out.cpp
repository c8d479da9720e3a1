/*
 * Writes an uncompressed BMP: headers, colour table for indexed depths, then the rows from last to
 * first. Arguments and total size are checked before the staged file is created, and it is
 * committed only once every row has been written.
 */
#include "graphics/bmp_out.h"

#include <cstddef>
#include <cstring>

#include "console/errormes.h"
#include "platform/staged_file.h"

namespace {

constexpr uint32_t kHeadersSize = 54;  // 14-byte file header + 40-byte information header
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
                 uint32_t height, uint16_t bits) {
  if (bits != 24 && bits != 8 && bits != 4 && bits != 1) return RES_BAD_ARG;
  if (bits < 16 && table == nullptr) return RES_BAD_ARG;
  if (dots == nullptr || path == nullptr || width == 0 || height == 0) return RES_BAD_ARG;

  // Rows are padded to a multiple of 4 bytes; the file's size field must hold the total.
  const uint64_t row_size = (uint64_t{width} * bits + 31) / 32 * 4;
  // Four bytes for each of 2^bits entries: 8 at 1 bit, 64 at 4 bits, and 1024 at 8 bits, which is
  // exactly kMaxTableSize.
  const uint32_t table_size = bits < 16 ? 4u << bits : 0;
  const uint64_t image_size = row_size * height;
  const uint64_t file_size = kHeadersSize + table_size + image_size;
  if (file_size > UINT32_MAX) return RES_BAD_ARG;

  staged_file file;
  const result_t created = file.create(path);
  if (created != RES_OK) return created;

  // Fields not set below stay zero, which in a BMP means no compression and a full-sized colour
  // table.
  uint8_t head[kHeadersSize + kMaxTableSize] = {'B', 'M'};
  put32(head + 2, static_cast<uint32_t>(file_size));
  put32(head + 10, kHeadersSize + table_size);
  put32(head + 14, 40);
  put32(head + 18, width);
  put32(head + 22, height);  // positive: the bottom row comes first
  put16(head + 26, 1);
  put16(head + 28, bits);
  put32(head + 34, static_cast<uint32_t>(image_size));
  if (table_size > 0) std::memcpy(head + kHeadersSize, table, table_size);
  const size_t row = static_cast<size_t>(row_size);
  // Many rows go to the file in one call, without being copied.
  staged_file::piece pieces[staged_file::kMaxPieces];
  size_t n = 0;
  pieces[n++] = {head, kHeadersSize + table_size};
  // The test comes before the decrement, so the body sees height - 1 down to 0 without the
  // unsigned index wrapping.
  for (size_t r = height; r-- > 0;) {
    pieces[n++] = {dots + r * row, row};
    // The headers take one piece of the first batch; r == 0 sends the last batch even when it is
    // not full.
    if (n == staged_file::kMaxPieces || r == 0) {
      if (!file.write(pieces, n)) return RES_WRITE_FAILED;
      n = 0;
    }
  }
  if (!file.commit()) return RES_WRITE_FAILED;
  report_done(path);
  return RES_OK;
}
