// MENUBK2_1.BMP and MENUBK2_2.BMP: the palette from the menu window of
// COMMON.DAT, the maps and characters from MENUBK2.BIN.
#include <cstdio>
#include <cstring>

#include "common/heap_block.h"
#include "graphics/colour.h"
#include "graphics/pnb.h"
#include "jobs/job_steps.h"
#include "jobs/jobs.h"
#include "reader/fread_chk.h"
#include "report/errormes.h"

namespace {

constexpr const char* image_name = "MENUBK2";
// The palette's first four colour words; it holds 512 words in all.
constexpr uint8_t kMarker[8] = {0xFF, 0xFF, 0x80, 0x00, 0x80, 0x01, 0x84, 0x00};
constexpr size_t kPaletteSize = 1024;
// MENUBK2.BIN: two 32 x 16 maps, then the characters.
constexpr int32_t kBinSize = 90112;
constexpr size_t kMapsSize = 2048;
constexpr uint32_t kCharsSize = 88064;
constexpr size_t kDotsSize = 131072;
constexpr uint32_t kDotsLimit = 4096;  // columns x rows x mode that fits the dot image

}  // namespace

result_t ext_menubk2(const char* drive_root, const uint8_t* window) {
  char path[16];
  char name[16];
  uint16_t maps[kMapsSize / 2];
  uint8_t table[2048];
  uint16_t mode = 0;
  heap_block file(kBinSize);
  heap_block dots(kDotsSize);
  if (!file || !dots) return errormes(RES_NO_MEMORY, "ext_menubk2");

  // A missing marker is found at the window's end, so the one test also refuses it.
  const size_t palette = find_marker(window, kMenuWindowSize, kMarker, sizeof kMarker, 2);
  if (palette + kPaletteSize > kMenuWindowSize) return errormes(RES_UNSUPPORTED, image_name);
  conv_ss_pal(window + palette, table, 512);

  std::snprintf(path, sizeof path, "%s%s.BIN", drive_root, image_name);
  if (fread_chk(path, file.get(), 0, kBinSize, 0) != RES_OK) return RES_REPORTED;
  std::memcpy(maps, file.get(), kMapsSize);
  // Map 1 loses its bank (the top four bits of each stored entry's high
  // byte); map 2 keeps its own.
  uint8_t* stored = reinterpret_cast<uint8_t*>(maps);
  for (size_t i = 0; i < 512; ++i) stored[2 * i] &= 0x0F;
  // Both maps share one normalisation and one colour mode.
  if (errormes(opti_ss_pnb(maps, &mode, kMapsSize / 2), "opti_ss_pnb") != RES_OK)
    return RES_REPORTED;

  // Picture k uses the colour table from entry 256 x (k - 1).
  for (int k = 1; k <= 2; ++k) {
    set_picture_name(name, sizeof name, image_name, k);
    if (write_tile_picture(name, table + 1024 * (k - 1), maps + 512 * (k - 1), 32, 16, mode,
                           kDotsLimit, file.get() + kMapsSize, kCharsSize, dots.get()) != RES_OK)
      return RES_REPORTED;
  }
  return RES_OK;
}
