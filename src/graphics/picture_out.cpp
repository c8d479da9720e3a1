#include "graphics/picture_out.h"

#include "graphics/bmp_out.h"

result_t picture_out(const char* file_name, const uint8_t* table, const uint8_t* dots,
                     uint32_t width, uint32_t height, uint16_t bits) {
  return bmp_out(file_name, table, dots, width, height, bits);
}
