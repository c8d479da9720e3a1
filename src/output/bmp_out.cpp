/*
 * Turns a dot image into a BMP byte stream. The picture is checked before the sink is touched, so
 * a refused one opens nothing; once open has been called, each way out goes through finish, even
 * when open failed. bmp_out runs this encoder through the writer table with a file as the sink.
 */
#include "output/bmp_out.h"

#include <cstddef>
#include <cstring>

#include "common/byte_order.h"
#include "output/dot_layout.h"
#include "output/picture_writers.h"

namespace {

constexpr uint32_t kMaxTableSize = 1024;

}  // namespace

result_t bmp_encode(const dot_image& image, picture_sink& sink) {
  dot_layout layout;
  const result_t checked = check_dot_image(image, &layout);
  if (checked != RES_OK) return checked;
  const uint32_t table_size = layout.table_size;

  const result_t opened = sink.open();
  if (opened != RES_OK) return sink.finish(opened);

  // The fields not set below stay 0 through this initializer. At 4 bits the table takes 64 bytes,
  // so the dots start at 54 + 64 = 118.
  uint8_t head[kBmpHeadersSize + kMaxTableSize] = {'B', 'M'};
  put32(head + 2, layout.bmp_size);
  put32(head + 10, kBmpHeadersSize + table_size);
  put32(head + 14, 40);
  put32(head + 18, image.width);
  put32(head + 22, image.height);  // positive: the bottom row comes first
  put16(head + 26, 1);
  put16(head + 28, image.bits);
  put32(head + 34, layout.bmp_size - kBmpHeadersSize - table_size);
  if (table_size > 0) std::memcpy(head + kBmpHeadersSize, image.table, table_size);
  const size_t row = layout.row_size;
  // Many rows go to the sink in one call, without being copied.
  sink_piece pieces[kMaxSinkPieces];
  size_t n = 0;
  pieces[n++] = {head, kBmpHeadersSize + table_size};
  // r is tested before it drops, so it runs from height - 1 to 0, and r == 0 flushes a part-filled
  // batch.
  for (size_t r = image.height; r-- > 0;) {
    pieces[n++] = {image.dots + r * row, row};
    if (n == kMaxSinkPieces || r == 0) {
      if (!sink.write(pieces, n)) return sink.finish(RES_WRITE_FAILED);
      n = 0;
    }
  }
  return sink.finish(RES_OK);
}

result_t bmp_out(const char* path, const uint8_t* table, const uint8_t* dots, uint32_t width,
                 uint32_t height, uint16_t bits, picture_commit* commit) {
  return write_picture_file(*find_writer("bmp"), path, {table, dots, width, height, bits}, commit);
}
