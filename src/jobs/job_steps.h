// Steps that several extraction jobs share: marker search, set picture names,
// the map-to-picture chain and the raw CGB pictures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/result_codes.h"

// Bytes 51200 to 69631 of COMMON.DAT, searched by ext_menubk2 and ext_save.
inline constexpr int32_t kMenuWindowOffset = 51200;
inline constexpr int32_t kMenuWindowSize = 18432;

// Offset of the first match of the marker_size bytes of marker at the offsets
// 0, step, 2 * step, ... for which the whole marker lies within the first
// length bytes of data; length itself when there is none.
size_t find_marker(const uint8_t* data, size_t length, const uint8_t* marker, size_t marker_size,
                   size_t step);

// "<image name>_<number>.BMP": the file name of one picture of a set.
void set_picture_name(char* out, size_t capacity, const char* image_name, int number);

// One picture from a prepared map of columns x rows entries: crops the map in
// place, ends silently when columns x rows x mode exceeds limit (the dot image
// would not fit), decodes data_size bytes of characters into dots (which may
// be chars itself) and writes file_name with table. Returns 0, or -1 after
// whatever the failing step reported.
result_t write_tile_picture(const char* file_name, const uint8_t* table, uint16_t* map,
                            uint32_t columns, uint32_t rows, uint16_t mode, uint32_t limit,
                            const uint8_t* chars, uint32_t data_size, uint8_t* dots);

// Width and height in dots of one raw picture of a CGB file.
struct cgb_picture {
  uint32_t width;
  uint32_t height;
};

// Writes the count raw pictures that lie back to back in dots, one byte per
// dot, as "<image name>_<n>.BMP" with n from first_number, at mode bits per
// dot. Returns 0, or -1 after the report of the first that failed.
result_t write_cgb_pictures(const char* image_name, int first_number, const cgb_picture* pictures,
                            size_t count, const uint8_t* table, const uint8_t* dots, uint16_t mode);
