// One full-screen picture: the two map pages of NAME.PNB, the characters of
// NAME.SCB and a palette found by the caller become NAME.BMP.
#include <cstdio>
#include <cstring>

#include "common/heap_block.h"
#include "graphics/colour.h"
#include "graphics/pnb.h"
#include "jobs/job_steps.h"
#include "jobs/jobs.h"
#include "output/picture_out.h"
#include "reader/fread_chk.h"
#include "report/errormes.h"

namespace {

constexpr int32_t kPnbSize = 4096;  // two pages of 32 x 32 stored entries
constexpr uint32_t kMapColumns = 64;
constexpr uint32_t kMapRows = 32;
// The character buffer; the decoded dots replace the characters in it.
constexpr int32_t kCharsSize = 360704;
// columns x rows x mode whose dot image (x 32 bytes) still fits the buffer.
constexpr uint32_t kDotsLimit = 11272;

}  // namespace

result_t ext_pnb_img(const char* drive_root, const char* image_name, const uint8_t* colour_words) {
  char path[18];
  uint16_t map[kPnbSize / 2];
  uint8_t table[1024];
  uint16_t mode = 0;
  heap_block chars(kCharsSize);
  if (!chars) return errormes(RES_NO_MEMORY, "ext_pnb_img");
  char picture[16];
  std::snprintf(picture, sizeof picture, "%s.BMP", image_name);
  picture_begin(picture);

  std::snprintf(path, sizeof path, "%s%s.PNB", drive_root, image_name);
  if (errormes(fread_chk(path, map, 0, kPnbSize, 0), "fread_chk") != RES_OK) return RES_REPORTED;

  std::snprintf(path, sizeof path, "%s%s.SCB", drive_root, image_name);
  const result_t got = fread_chk(path, chars.get(), 1, kCharsSize, 0);
  if (got < 0) return errormes(got, "fread_chk");
  // Characters past the end of a short SCB file are dot value 0, not
  // whatever the memory held before.
  std::memset(chars.get() + got, 0, static_cast<size_t>(kCharsSize - got));

  conv_ss_pal(colour_words, table, 256);
  if (errormes(double_pnb(map, map), "double_pnb") != RES_OK) return RES_REPORTED;
  if (errormes(opti_ss_pnb(map, &mode, kMapColumns * kMapRows), "opti_ss_pnb") != RES_OK)
    return RES_REPORTED;
  return write_tile_picture(picture, table, map, kMapColumns, kMapRows, mode, kDotsLimit,
                            chars.get(), kCharsSize, chars.get());
}
