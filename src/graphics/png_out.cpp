#include "graphics/png_out.h"

#define ZLIB_CONST
#include <zlib.h>

#include <cstddef>
#include <cstring>

#include "graphics/dot_image.h"
#include "graphics/heap_block.h"
#include "platform/staged_file.h"

namespace {

// zlib's default level and no row filter, as measured on the sample disc's
// pictures: the filters (which predict a byte from its neighbours, a poor
// guess for palette indices) made the files larger at every level; level 6
// gives half the size of level 1, and level 9 only 7% less for three times
// the time.
constexpr int kLevel = 6;
constexpr uint8_t kFilterNone = 0;

constexpr uint32_t kMaxDimension = 0x7FFFFFFF;  // a PNG's width and height are below 2^31
constexpr size_t kBatchSize = 32768;            // row bytes handed to deflate at a time
constexpr size_t kChunkData = 65536;            // compressed bytes in one full IDAT chunk
constexpr size_t kChunkFrame = 12;              // length, type and CRC around a chunk's data

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kColourIndexed = 3;
constexpr uint8_t kColourRgb = 2;
constexpr size_t kIhdrData = 13;
constexpr size_t kMaxHead = sizeof kSignature + kChunkFrame + kIhdrData + kChunkFrame + 3 * 256;

void put32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

// Frames the length bytes of data that follow chunk + 8 as a chunk of the
// given type: length and type before, CRC of type and data after. Returns the
// chunk's whole size.
size_t seal_chunk(uint8_t* chunk, const char* type, size_t length) {
  put32(chunk, static_cast<uint32_t>(length));
  std::memcpy(chunk + 4, type, 4);
  put32(chunk + 8 + length,
        static_cast<uint32_t>(crc32(0, chunk + 4, static_cast<uInt>(4 + length))));
  return kChunkFrame + length;
}

// Signature, IHDR and, for indexed colour, PLTE with the table's 2^bits
// entries in their order (the table holds blue, green, red, 0).
size_t put_head(uint8_t* head, const uint8_t* table, uint32_t width, uint32_t height,
                uint16_t bits) {
  std::memcpy(head, kSignature, sizeof kSignature);
  uint8_t* at = head + sizeof kSignature;
  uint8_t* data = at + 8;
  put32(data, width);
  put32(data + 4, height);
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

// The compressed image data on its way to the file: deflate fills the data of
// one IDAT chunk at a time, and every full chunk is written at once. The head
// goes out with the first write, and IEND with the last.
class idat_stream {
public:
  idat_stream(staged_file& file, const uint8_t* head, size_t head_size, uint8_t* chunk)
      : file_(file), head_(head), head_size_(head_size), chunk_(chunk) {}
  ~idat_stream() {
    if (open_) deflateEnd(&z_);
  }
  idat_stream(const idat_stream&) = delete;
  idat_stream& operator=(const idat_stream&) = delete;

  // Returns 0, or -503 when zlib has no memory for its state.
  result_t open() {
    const int opened = deflateInit(&z_, kLevel);
    if (opened == Z_MEM_ERROR) return RES_NO_MEMORY;
    if (opened != Z_OK) return RES_WRITE_FAILED;
    open_ = true;
    z_.next_out = chunk_ + 8;
    z_.avail_out = kChunkData;
    return RES_OK;
  }

  // Compresses size bytes; false when a write failed.
  bool add(const uint8_t* data, size_t size) {
    z_.next_in = data;
    z_.avail_in = static_cast<uInt>(size);
    while (z_.avail_in > 0) {
      if (deflate(&z_, Z_NO_FLUSH) == Z_STREAM_ERROR) return false;
      if (z_.avail_out == 0 && !write_chunk(nullptr, 0)) return false;
    }
    return true;
  }

  // Ends the stream and writes the last chunk and IEND; false when a write failed.
  bool finish() {
    z_.next_in = nullptr;
    z_.avail_in = 0;
    while (deflate(&z_, Z_FINISH) != Z_STREAM_END) {
      if (z_.avail_out != 0 || !write_chunk(nullptr, 0)) return false;  // stuck, or a failed write
    }
    uint8_t end[kChunkFrame];
    return write_chunk(end, seal_chunk(end, "IEND", 0));
  }

private:
  // Writes the chunk filled so far (none when it is empty), then the given
  // bytes, and starts a new chunk.
  bool write_chunk(const uint8_t* more, size_t more_size) {
    staged_file::piece pieces[3];
    size_t n = 0;
    if (head_size_ > 0) pieces[n++] = {head_, head_size_};
    const size_t filled = kChunkData - z_.avail_out;
    if (filled > 0) pieces[n++] = {chunk_, seal_chunk(chunk_, "IDAT", filled)};
    if (more_size > 0) pieces[n++] = {more, more_size};
    head_size_ = 0;
    z_.next_out = chunk_ + 8;
    z_.avail_out = kChunkData;
    return n == 0 || file_.write(pieces, n);
  }

  staged_file& file_;
  const uint8_t* head_;
  size_t head_size_;
  uint8_t* chunk_;
  z_stream z_{};
  bool open_ = false;
};

// Rows as PNG stores them, gathered into batches for the stream: a filter
// byte, then the dots, red first for 24 bits, with the unused low bits of a
// last, partly filled byte cleared.
class row_batch {
public:
  row_batch(idat_stream& idat, uint8_t* batch) : idat_(idat), batch_(batch) {}

  // False when a write failed.
  bool put_row(const uint8_t* row, size_t line, uint32_t width, uint16_t bits) {
    if (!make_room(1)) return false;
    batch_[used_++] = kFilterNone;
    if (bits == 24) {
      for (size_t at = 0; at < line; at += 3) {
        if (!make_room(3)) return false;
        batch_[used_++] = row[at + 2];
        batch_[used_++] = row[at + 1];
        batch_[used_++] = row[at];
      }
      return true;
    }
    for (size_t at = 0; at < line;) {
      if (!make_room(1)) return false;
      const size_t take = line - at < kBatchSize - used_ ? line - at : kBatchSize - used_;
      std::memcpy(batch_ + used_, row + at, take);
      at += take;
      used_ += take;
    }
    if (const uint32_t spare = uint64_t{width} * bits % 8; spare != 0)
      batch_[used_ - 1] &= static_cast<uint8_t>(0xFF << (8 - spare));
    return true;
  }

  // Hands the rest to the stream; false when a write failed.
  bool flush() {
    const size_t size = used_;
    used_ = 0;
    return idat_.add(batch_, size);
  }

private:
  bool make_room(size_t size) { return kBatchSize - used_ >= size || flush(); }

  idat_stream& idat_;
  uint8_t* batch_;
  size_t used_ = 0;
};

}  // namespace

result_t png_out(const char* path, const uint8_t* table, const uint8_t* dots, uint32_t width,
                 uint32_t height, uint16_t bits, picture_commit* commit) {
  dot_layout layout;
  const result_t checked = check_dot_image(path, table, dots, width, height, bits, &layout);
  if (checked != RES_OK) return checked;
  if (width > kMaxDimension || height > kMaxDimension) return RES_BAD_ARG;

  uint8_t head[kMaxHead];
  const size_t head_size = put_head(head, table, width, height, bits);

  // The rows in batches, and the compressed data of one chunk in its frame.
  heap_block buffers(kBatchSize + kChunkFrame + kChunkData);
  if (!buffers) return RES_NO_MEMORY;
  uint8_t* batch = buffers.get();
  uint8_t* chunk = batch + kBatchSize;

  staged_file file;
  idat_stream idat(file, head, head_size, chunk);
  const result_t opened = idat.open();
  if (opened != RES_OK) return opened;
  const result_t created = file.create(path);
  if (created != RES_OK) return finish_picture(file, path, created, commit);

  row_batch rows(idat, batch);
  for (uint32_t y = 0; y < height; ++y) {
    if (!rows.put_row(dots + size_t{y} * layout.row_size, layout.line_size, width, bits))
      return finish_picture(file, path, RES_WRITE_FAILED, commit);
  }
  const bool written = rows.flush() && idat.finish();
  return finish_picture(file, path, written ? RES_OK : RES_WRITE_FAILED, commit);
}
