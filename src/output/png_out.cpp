#include "output/png_out.h"

#ifdef TESK_LIBDEFLATE
#include <libdeflate.h>
#else
#include <zlib.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "common/byte_order.h"
#include "output/dot_layout.h"
#include "output/picture_writers.h"

namespace {

// No row filter, as measured on the sample disc's pictures: the filters
// (which predict a byte from its neighbours, a poor guess for palette
// indices) made the files larger at every level. zlib's default level 6
// gives half the size of level 1, and its level 9 only 7% less for three
// times the time. libdeflate's level 7 is the fastest that makes the sample
// pictures no larger than zlib's level 6 does (1.6% smaller, in 0.7 of the
// time; its level 6 is 2.3% larger, level 8 slower than zlib); on random
// dots all levels are equal. On small pictures its fast levels lose to zlib
// (3% to 37% larger below 16 KiB of rows), and there its level 10, a far
// slower but better parser, costs only tens of microseconds a picture. On
// the largest pictures (above 128 KiB of rows) level 7 takes 1.5 to 2.3
// times level 6's time for 1.7% to 4.5% less: level 6 there makes the sample
// pictures 1.4 times faster to compress and leaves them still a little
// smaller than zlib's level 6 does. Row filters chosen row by row by the
// usual sum of differences made them larger at every level too.
constexpr uint8_t kFilterNone = 0;

constexpr uint32_t kMaxDimension = 0x7FFFFFFF;  // a PNG's width and height are below 2^31
constexpr size_t kChunkData = 65536;            // compressed bytes in one full IDAT chunk
constexpr size_t kChunkFrame = 12;              // length, type and CRC around a chunk's data

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kColourIndexed = 3;
constexpr uint8_t kColourRgb = 2;
constexpr size_t kIhdrData = 13;
static_assert(kPngMaxHead == sizeof kSignature + kChunkFrame + kIhdrData + kChunkFrame + 3 * 256);

// The deflate back end: CRC-32 for the chunks, and the rows compressed as
// one zlib stream.
#ifdef TESK_LIBDEFLATE
constexpr int kSmallLevel = 10;
constexpr size_t kSmallRows = 16384;  // row bytes up to which kSmallLevel is used
constexpr int kLevel = 7;
constexpr int kLargeLevel = 6;
constexpr size_t kLargeRows = 131072;  // row bytes above which kLargeLevel is used

int level_for(size_t size) {
  if (size <= kSmallRows) return kSmallLevel;
  return size <= kLargeRows ? kLevel : kLargeLevel;
}

uint32_t crc_of(uint32_t crc, const uint8_t* data, size_t size) {
  return libdeflate_crc32(crc, data, size);
}

size_t compress_bound(size_t size) {
  if (size > SIZE_MAX / 4) return SIZE_MAX;
  return libdeflate_zlib_compress_bound(nullptr, size);
}

// Compresses size bytes of in into out (compress_bound(size) bytes); sets
// *written. Returns 0 or -503.
result_t compress_rows(const uint8_t* in, size_t size, uint8_t* out, size_t* written) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(level_for(size));
  if (c == nullptr) return RES_NO_MEMORY;
  *written = libdeflate_zlib_compress(c, in, size, out, compress_bound(size));
  libdeflate_free_compressor(c);
  return *written != 0 ? RES_OK : RES_WRITE_FAILED;
}
#else
constexpr int kLevel = 6;

uint32_t crc_of(uint32_t crc, const uint8_t* data, size_t size) {
  while (size > 0) {
    const uInt take = size < 0x40000000 ? static_cast<uInt>(size) : 0x40000000;
    crc = static_cast<uint32_t>(crc32(crc, data, take));
    data += take;
    size -= take;
  }
  return crc;
}

// zlib counts in uLong, which may be narrower than size_t: larger pictures
// are refused as too large for memory.
size_t compress_bound(size_t size) {
  if (size > std::numeric_limits<uLong>::max() / 2) return SIZE_MAX;
  return compressBound(static_cast<uLong>(size));
}

result_t compress_rows(const uint8_t* in, size_t size, uint8_t* out, size_t* written) {
  uLongf length = static_cast<uLongf>(compress_bound(size));
  const int done = compress2(out, &length, in, static_cast<uLong>(size), kLevel);
  if (done == Z_MEM_ERROR) return RES_NO_MEMORY;
  if (done != Z_OK) return RES_WRITE_FAILED;
  *written = length;
  return RES_OK;
}
#endif

// Frames the length bytes of data that follow chunk + 8 as a chunk of the
// given type: length and type before, CRC of type and data after. Returns the
// chunk's whole size.
size_t seal_chunk(uint8_t* chunk, const char* type, size_t length) {
  put_be32(chunk, static_cast<uint32_t>(length));
  std::memcpy(chunk + 4, type, 4);
  put_be32(chunk + 8 + length, crc_of(0, chunk + 4, 4 + length));
  return kChunkFrame + length;
}

// Signature, IHDR and, for indexed colour, PLTE with the table's 2^bits
// entries in their order (the table holds blue, green, red, 0).
size_t put_head(uint8_t* head, const uint8_t* table, uint32_t width, uint32_t height,
                uint16_t bits) {
  std::memcpy(head, kSignature, sizeof kSignature);
  uint8_t* at = head + sizeof kSignature;
  uint8_t* data = at + 8;
  put_be32(data, width);
  put_be32(data + 4, height);
  data[8] = static_cast<uint8_t>(bits == 24 ? 8 : bits);  // bits per sample
  data[9] = bits == 24 ? kColourRgb : kColourIndexed;
  data[10] = 0;  // deflate
  data[11] = 0;  // adaptive filtering, one filter byte per row
  data[12] = 0;  // not interlaced
  at += seal_chunk(at, "IHDR", kIhdrData);
  if (bits != 24) {
    const size_t entries = size_t{1} << bits;
    data = at + 8;
    for (size_t i = 0; i < entries; ++i) {
      data[3 * i] = table[4 * i + 2];
      data[3 * i + 1] = table[4 * i + 1];
      data[3 * i + 2] = table[4 * i];
    }
    at += seal_chunk(at, "PLTE", 3 * entries);
  }
  return static_cast<size_t>(at - head);
}

// The compressed image data as IDAT chunks of at most kChunkData bytes, between
// the head and IEND, in as few writes as the file's pieces allow. frames holds
// kChunkFrame bytes for each chunk's length, type and CRC. False when a write
// failed.
bool write_chunks(picture_sink& sink, const uint8_t* head, size_t head_size, const uint8_t* data,
                  size_t size, uint8_t* frames) {
  sink_piece pieces[kMaxSinkPieces];
  size_t n = 0;
  pieces[n++] = {head, head_size};
  for (size_t at = 0; at < size; at += kChunkData, frames += kChunkFrame) {
    const size_t length = size - at < kChunkData ? size - at : kChunkData;
    put_be32(frames, static_cast<uint32_t>(length));
    std::memcpy(frames + 4, "IDAT", 4);
    put_be32(frames + 8, crc_of(crc_of(0, frames + 4, 4), data + at, length));
    if (n + 3 > kMaxSinkPieces) {
      if (!sink.write(pieces, n)) return false;
      n = 0;
    }
    pieces[n++] = {frames, 8};
    pieces[n++] = {data + at, length};
    pieces[n++] = {frames + 8, 4};
  }
  uint8_t end[kChunkFrame];
  if (n == kMaxSinkPieces) {
    if (!sink.write(pieces, n)) return false;
    n = 0;
  }
  pieces[n++] = {end, seal_chunk(end, "IEND", 0)};
  return sink.write(pieces, n);
}

}  // namespace

void png_put_rows(const dot_image& image, const dot_layout& layout, uint8_t* rows) {
  const uint16_t bits = image.bits;
  const uint32_t spare = uint64_t{image.width} * bits % 8;
  for (uint32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = image.dots + size_t{y} * layout.row_size;
    *rows++ = kFilterNone;
    if (bits == 24) {
      for (size_t at = 0; at < layout.line_size; at += 3, rows += 3) {
        rows[0] = row[at + 2];
        rows[1] = row[at + 1];
        rows[2] = row[at];
      }
      continue;
    }
    std::memcpy(rows, row, layout.line_size);
    rows += layout.line_size;
    if (spare != 0) rows[-1] &= static_cast<uint8_t>(0xFF << (8 - spare));
  }
}

result_t png_prepare(const dot_image& image, png_picture* picture) {
  dot_layout layout;
  const result_t checked = check_dot_image(image, &layout);
  if (checked != RES_OK) return checked;
  if (image.width > kMaxDimension || image.height > kMaxDimension) return RES_BAD_ARG;

  picture->head_size = put_head(picture->head, image.table, image.width, image.height, image.bits);
  // A BMP file below 4 GiB keeps every size in range.
  picture->rows_size = png_rows_size(layout, image.height);
  picture->rows.reset(new (std::nothrow) uint8_t[picture->rows_size]);
  if (!picture->rows) return RES_NO_MEMORY;
  png_put_rows(image, layout, picture->rows.get());
  return RES_OK;
}

result_t png_compress(png_picture* picture) {
  // One block: the compressed rows and the frames of their chunks.
  const size_t bound = compress_bound(picture->rows_size);
  const size_t frames_size = (bound / kChunkData + 1) * kChunkFrame;
  if (bound > SIZE_MAX / 2 - frames_size) return RES_NO_MEMORY;
  picture->data.reset(new (std::nothrow) uint8_t[bound + frames_size]);
  if (!picture->data) return RES_NO_MEMORY;
  picture->frames_at = bound;
  const result_t compressed = compress_rows(picture->rows.get(), picture->rows_size,
                                            picture->data.get(), &picture->data_size);
  // Short of memory, the picture stays as it was, to be tried again.
  if (compressed == RES_NO_MEMORY) {
    picture->data.reset();
    return compressed;
  }
  picture->rows.reset();
  return compressed;
}

result_t png_emit(const png_picture& picture, picture_sink& sink) {
  const result_t opened = sink.open();
  if (opened != RES_OK) return sink.finish(opened);
  uint8_t* data = picture.data.get();
  const bool written = write_chunks(sink, picture.head, picture.head_size, data, picture.data_size,
                                    data + picture.frames_at);
  return sink.finish(written ? RES_OK : RES_WRITE_FAILED);
}

result_t png_encode(const dot_image& image, picture_sink& sink) {
  png_picture picture;
  result_t result = png_prepare(image, &picture);
  if (result == RES_OK) result = png_compress(&picture);
  if (result == RES_OK) result = png_emit(picture, sink);
  return result;
}

result_t png_out(const char* path, const uint8_t* table, const uint8_t* dots, uint32_t width,
                 uint32_t height, uint16_t bits, picture_commit* commit) {
  return write_picture_file(*find_writer("png"), path, {table, dots, width, height, bits}, commit);
}
