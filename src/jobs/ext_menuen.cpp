// MENUEN_1.BMP to MENUEN_8.BMP: the palette from MENUEN.PRG, two pictures
// decoded from the maps and characters of MENUEN.BIN, six raw ones from
// MENUEN.CGB.
#include <cstdio>
#include <cstring>
#include <iterator>

#include "common/heap_block.h"
#include "graphics/colour.h"
#include "graphics/pnb.h"
#include "jobs/job_steps.h"
#include "jobs/jobs.h"
#include "reader/fread_chk.h"
#include "report/errormes.h"

namespace {

constexpr const char* image_name = "MENUEN";
constexpr int32_t kPrgSize = 10000;
// The palette's first four colour words; it holds 512 words in all.
constexpr uint8_t kMarker[8] = {0x80, 0x00, 0x80, 0x00, 0x80, 0x01, 0x84, 0x00};
constexpr size_t kPaletteSize = 1024;
// MENUEN.BIN: two 32 x 16 maps, 1024 unused bytes, then the characters.
constexpr int32_t kBinSize = 155904;
constexpr size_t kMapsSize = 2048;
constexpr size_t kCharsOffset = 3072;
constexpr uint32_t kCharsSize = 152832;
constexpr int32_t kCgbSize = 7040;
constexpr cgb_picture kCgbPictures[] = {{48, 40}, {32, 32}, {32, 32}, {32, 32}, {32, 32}, {32, 32}};
constexpr size_t kDotsSize = 131072;
constexpr uint32_t kDotsLimit = 4096;  // columns x rows x mode that fits the dot image

}  // namespace

result_t ext_menuen(const char* drive_root) {
  char path[16];
  char name[16];
  uint16_t maps[kMapsSize / 2];
  uint8_t table[2048];
  uint16_t mode = 0;
  heap_block file(kBinSize);
  heap_block dots(kDotsSize);
  if (!file || !dots) return errormes(RES_NO_MEMORY, "ext_menuen");

  std::snprintf(path, sizeof path, "%s%s.PRG", drive_root, image_name);
  const result_t got = fread_chk(path, file.get(), 1, kPrgSize, 0);
  if (got < 0) return errormes(got, "fread_chk");
  const size_t length = static_cast<size_t>(got);
  // A missing marker is found at the end of the bytes read, so the one test
  // also refuses it.
  const size_t palette = find_marker(file.get(), length, kMarker, sizeof kMarker, 2);
  if (palette + kPaletteSize > length) return errormes(RES_UNSUPPORTED, path);
  conv_ss_pal(file.get() + palette, table, 512);

  std::snprintf(path, sizeof path, "%s%s.BIN", drive_root, image_name);
  if (fread_chk(path, file.get(), 0, kBinSize, 0) != RES_OK) return RES_REPORTED;
  std::memcpy(maps, file.get(), kMapsSize);
  // Both maps share one normalisation and one colour mode.
  if (errormes(opti_ss_pnb(maps, &mode, kMapsSize / 2), "opti_ss_pnb") != RES_OK)
    return RES_REPORTED;

  // Picture 1 uses entries 0 to 255; every later picture entries 256 to 511,
  // with entry 256 (dot value 0) set to blue 1, green 1, red 1.
  uint8_t* colours = table;
  for (int k = 1; k <= 2; ++k) {
    set_picture_name(name, sizeof name, image_name, k);
    if (write_tile_picture(name, colours, maps + 512 * (k - 1), 32, 16, mode, kDotsLimit,
                           file.get() + kCharsOffset, kCharsSize, dots.get()) != RES_OK)
      return RES_REPORTED;
    if (k == 1) {
      colours = table + 1024;
      std::memset(colours, 1, 3);
    }
  }

  std::snprintf(path, sizeof path, "%s%s.CGB", drive_root, image_name);
  if (fread_chk(path, dots.get(), 0, kCgbSize, 0) != RES_OK) return RES_REPORTED;
  return write_cgb_pictures(image_name, 3, kCgbPictures, std::size(kCgbPictures), colours,
                            dots.get(), mode);
}
