/*
 * Turns data the jobs have already loaded into named picture files. A tile picture is cropped,
 * measured against the dot buffer, decoded and written, in that order; a raw picture goes straight
 * to the writer. A failing step is passed to errormes and the caller gets RES_REPORTED.
 */
#include "jobs/job_steps.h"

#include <cstdio>
#include <cstring>

#include "graphics/cut_0img.h"
#include "graphics/dec_ss_tile.h"
#include "output/picture_out.h"
#include "report/errormes.h"

size_t find_marker(const uint8_t* data, size_t length, const uint8_t* marker, size_t marker_size,
                   size_t step) {
  // With length 18432, a 4-byte marker and step 4, the last offset tried is 18428.
  for (size_t p = 0; p + marker_size <= length; p += step) {
    if (std::memcmp(data + p, marker, marker_size) == 0) return p;
  }
  return length;
}

void set_picture_name(char* out, size_t capacity, const char* image_name, int number) {
  std::snprintf(out, capacity, "%s_%d.BMP", image_name, number);
}

result_t write_tile_picture(const char* file_name, const uint8_t* table, uint16_t* map,
                            uint32_t columns, uint32_t rows, uint16_t mode, uint32_t limit,
                            const uint8_t* chars, uint32_t data_size, uint8_t* dots) {
  uint32_t width = 0;
  uint32_t height = 0;
  picture_begin(file_name);
  if (errormes(cut_0img(map, map, &width, &height, columns, rows, 16), "cut_0img") != RES_OK)
    return RES_REPORTED;
  // Width and height now count the map entries left after cropping. Each entry becomes 16 x 16
  // dots, or 32 x mode bytes, so 32 x 16 entries at mode 8 give 4096, just within a limit of 4096
  // and exactly 131072 bytes. The test must precede decoding, which fills dots.
  if (width * height * mode > limit) return RES_REPORTED;
  if (errormes(dec_ss_tile(chars, dots, map, data_size, width, height, mode), "dec_ss_tile") !=
      RES_OK)
    return RES_REPORTED;
  if (errormes(picture_out(file_name, table, dots, width * 16, height * 16, mode), "bmp_out") !=
      RES_OK)
    return RES_REPORTED;
  return RES_OK;
}

result_t write_cgb_pictures(const char* image_name, int first_number, const cgb_picture* pictures,
                            size_t count, const uint8_t* table, const uint8_t* dots,
                            uint16_t mode) {
  char name[16];
  size_t offset = 0;
  for (size_t i = 0; i < count; ++i) {
    const cgb_picture& picture = pictures[i];
    set_picture_name(name, sizeof name, image_name, first_number + static_cast<int>(i));
    picture_begin(name);
    if (errormes(picture_out(name, table, dots + offset, picture.width, picture.height, mode),
                 "bmp_out") != RES_OK)
      return RES_REPORTED;
    // For SAVE.CGB the 256 x 47 picture puts the next one at byte 12032.
    offset += size_t{picture.width} * picture.height;
  }
  return RES_OK;
}
