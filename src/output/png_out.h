// Writes a dot image (row 0 on top, rows padded to 4 bytes) as a PNG file:
// indexed colour with the picture's own palette for 1, 4 and 8 bits per dot,
// RGB for 24.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/result_codes.h"
#include "graphics/dot_image.h"
#include "output/dot_layout.h"
#include "output/picture_sink.h"

// The PNG writer's encoder (picture_writers.h); the results are bmp_encode's.
result_t png_encode(const dot_image& image, picture_sink& sink);

// The arguments, the "done" line and the results are those of bmp_out.
result_t png_out(const char* path, const uint8_t* table, const uint8_t* dots, uint32_t width,
                 uint32_t height, uint16_t bits, picture_commit* commit = nullptr);

// The bytes before the image data: signature, IHDR and a PLTE of 256 entries
// at most.
inline constexpr size_t kPngMaxHead = 8 + 12 + 13 + 12 + 3 * 256;

// png_encode in its three steps, so that the compression can run on another
// thread while the job goes on: png_prepare takes what it needs of the dots
// (0, -501 or -503), png_compress touches nothing but the picture (0, -503
// or -602; after -503 the picture is as it was, and may be compressed again)
// and png_emit puts the bytes into the sink as png_encode does.
struct png_picture {
  uint8_t head[kPngMaxHead];
  size_t head_size = 0;
  std::unique_ptr<uint8_t[]> rows;  // the rows as stored, until compressed
  size_t rows_size = 0;
  std::unique_ptr<uint8_t[]> data;  // the compressed rows, then room for their chunks' frames
  size_t data_size = 0;
  size_t frames_at = 0;
};

result_t png_prepare(const dot_image& image, png_picture* picture);
result_t png_compress(png_picture* picture);
result_t png_emit(const png_picture& picture, picture_sink& sink);

// The bytes of the rows as a PNG file holds them before compression (the
// writer's and the benchmarks' input): for each row a filter byte (none),
// then its dots, red first for 24 bits, with the unused low bits of a last,
// partly filled byte cleared.
inline size_t png_rows_size(const dot_layout& layout, uint32_t height) {
  return (1 + layout.line_size) * height;
}

// Writes png_rows_size(layout, image.height) bytes of rows from the image
// that check_dot_image described in layout.
void png_put_rows(const dot_image& image, const dot_layout& layout, uint8_t* rows);
