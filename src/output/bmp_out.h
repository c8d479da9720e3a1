// Writes a dot image (row 0 on top, rows padded to 4 bytes) as a BMP file.
#pragma once

#include <cstdint>

#include "common/result_codes.h"
#include "graphics/dot_image.h"
#include "output/picture_sink.h"

// The BMP writer's encoder (picture_writers.h): bits is 1, 4, 8 or 24; the
// table holds 2^bits entries for 1, 4 and 8 bits. Returns 0, -501 (sink not
// opened), or the sink's failure.
result_t bmp_encode(const dot_image& image, picture_sink& sink);

// The picture as the BMP file path. Prints "done > %s\n" with the path once
// the file is complete. commit, when given, says whether a file of that name
// may be replaced and tells what happened: a name kept under keep_existing
// gives 0 with name_taken set. Returns 0, -501 (nothing created), -503 (no
// memory for the temporary file's name) or -602 (the file could not be
// written).
result_t bmp_out(const char* path, const uint8_t* table, const uint8_t* dots, uint32_t width,
                 uint32_t height, uint16_t bits, picture_commit* commit = nullptr);
