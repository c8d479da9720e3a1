// What the picture writers take: a dot image, row 0 on top, each row padded
// to a multiple of 4 bytes, and the colour table that goes with it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/result_codes.h"

// The 14-byte file header and 40-byte information header of a BMP file.
inline constexpr uint32_t kBmpHeadersSize = 54;

struct dot_layout {
  size_t row_size;      // bytes of one row in the dot image (and in a BMP file)
  size_t line_size;     // bytes that hold one row's dots, without the padding
  uint32_t table_size;  // bytes of colour table: 4 x 2^bits, or 0 for 24 bits
  uint32_t bmp_size;    // bytes of the whole BMP file
};

// Checks a writer's arguments (bits 1, 4, 8 or 24; a table for 1, 4 and 8
// bits; dots; a width and height of at least 1; a BMP file of this size
// within 4 GiB) and fills layout. Returns 0 or -501.
result_t check_dot_image(const char* path, const uint8_t* table, const uint8_t* dots,
                         uint32_t width, uint32_t height, uint16_t bits, dot_layout* layout);

// How a writer commits its file, and what came of it.
struct picture_commit {
  bool keep_existing = false;  // in: never replace what has the file's name
  bool name_taken = false;     // out: nothing written, something had the name
  int error = 0;               // out: the system's error number of a failure (os_error.h)
};

class staged_file;

// The writers' last step. With so_far 0 it commits file as commit asks and
// prints the done line of a file written; otherwise the file is left to be
// removed. Either way a failure's error number goes to commit. Returns 0,
// so_far, or -602 for a failed commit.
result_t finish_picture(staged_file& file, const char* path, result_t so_far,
                        picture_commit* commit);
