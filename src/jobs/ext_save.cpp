// The menu window of COMMON.DAT and its second job, the save screen:
// SAVE_1.BMP and SAVE_2.BMP from two PRS-compressed maps in the window and the
// characters of SAVE.SCB, SAVE_3.BMP and SAVE_4.BMP raw from SAVE.CGB.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "common/heap_block.h"
#include "graphics/colour.h"
#include "graphics/pnb.h"
#include "jobs/job_steps.h"
#include "jobs/jobs.h"
#include "prs/prs.h"
#include "reader/fread_chk.h"
#include "report/errormes.h"

namespace {

constexpr const char* image_name = "SAVE";
// The first four bytes of the run of PRS blocks that holds the maps.
constexpr uint8_t kMarker[4] = {0xFF, 0x04, 0x1A, 0x04};
constexpr int32_t kMapSize = 1024;  // a 32 x 16 map, decompressed
constexpr size_t kMapsSize = 2 * kMapSize;
// Behind the second map: 24 unused bytes, then 256 stored colour words.
constexpr ptrdiff_t kPaletteOffset = 24;
constexpr ptrdiff_t kDataAfterMaps = 536;
constexpr int32_t kCharsSize = 105728;
constexpr int32_t kCgbSize = 13152;
constexpr cgb_picture kCgbPictures[] = {{256, 47}, {40, 28}};
constexpr size_t kDotsSize = 131072;
constexpr uint32_t kDotsLimit = 4096;  // columns x rows x mode that fits the dot image

}  // namespace

result_t ext_common_menu(const char* drive_root) {
  char path[16];
  heap_block window(kMenuWindowSize);
  if (!window) return errormes(RES_NO_MEMORY, "ext_common_menu");

  std::snprintf(path, sizeof path, "%sCOMMON.DAT", drive_root);
  if (errormes(fread_chk(path, window.get(), 0, kMenuWindowSize, kMenuWindowOffset), "fread_chk") !=
      RES_OK)
    return RES_REPORTED;
  const result_t background = ext_menubk2(drive_root, window.get());
  const result_t save = ext_save(drive_root, window.get());
  return background | save;
}

result_t ext_save(const char* drive_root, const uint8_t* window) {
  char path[16];
  char name[16];
  uint16_t maps[kMapsSize / 2];  // map 1, then map 2
  uint8_t table[1024];
  uint16_t mode = 0;
  heap_block chars(kCharsSize);
  heap_block dots(kDotsSize);
  if (!chars || !dots) return errormes(RES_NO_MEMORY, "ext_save");

  // The maps are the first two blocks of 1024 bytes from the marker on;
  // blocks of other sizes are stepped over.
  const uint8_t* const end = window + kMenuWindowSize;
  const uint8_t* block = window + find_marker(window, kMenuWindowSize, kMarker, sizeof kMarker, 4);
  int decoded = 0;
  while (block < end && decoded < 2) {
    int32_t packed = 0;
    int32_t unpacked = 0;
    if (errormes(check_prs(block, end, &packed, &unpacked), "check_prs") != RES_OK)
      return RES_REPORTED;
    if (unpacked == kMapSize) {
      dec_prs(block, reinterpret_cast<uint8_t*>(maps) + kMapSize * decoded);
      ++decoded;
    }
    block += packed;
  }
  // A run that ends at the window's end, short of two maps, leaves no room
  // for the palette either.
  if (end - block < kDataAfterMaps) return errormes(RES_UNSUPPORTED, image_name);
  conv_ss_pal(block + kPaletteOffset, table, 256);
  std::memset(table, 1, 3);  // dot value 0 is blue 1, green 1, red 1

  std::snprintf(path, sizeof path, "%s%s.SCB", drive_root, image_name);
  if (fread_chk(path, chars.get(), 0, kCharsSize, 0) != RES_OK) return RES_REPORTED;
  // Each map has its own colour mode; the raw pictures take map 2's.
  for (int k = 1; k <= 2; ++k) {
    uint16_t* map = maps + 512 * (k - 1);
    set_picture_name(name, sizeof name, image_name, k);
    if (errormes(opti_ss_pnb(map, &mode, 512), "opti_ss_pnb") != RES_OK) return RES_REPORTED;
    if (write_tile_picture(name, table, map, 32, 16, mode, kDotsLimit, chars.get(), kCharsSize,
                           dots.get()) != RES_OK)
      return RES_REPORTED;
  }

  std::snprintf(path, sizeof path, "%s%s.CGB", drive_root, image_name);
  if (fread_chk(path, dots.get(), 0, kCgbSize, 0) != RES_OK) return RES_REPORTED;
  return write_cgb_pictures(image_name, 3, kCgbPictures, std::size(kCgbPictures), table, dots.get(),
                            mode);
}
