#include "graphics/png_out.h"

result_t png_out(const char*, const uint8_t*, const uint8_t*, uint32_t, uint32_t, uint16_t) {
  return RES_BAD_ARG;
}
