// The full-screen pictures of one group (RESULT, CHANGE, TITLE), whose
// palettes lie back to back somewhere in the first 7000 bytes of BASE.PRG.
#include <cstdio>
#include <cstring>

#include "common/heap_block.h"
#include "jobs/jobs.h"
#include "reader/fread_chk.h"
#include "report/errormes.h"

namespace {

constexpr int32_t kPrgSize = 7000;
constexpr size_t kPaletteSize = 512;  // 256 stored colour words
// Every palette of the set begins with this colour word.
constexpr uint8_t kPaletteMark[2] = {0xFF, 0xFF};
// The second letter of the title pictures' names (TITLEE, TITLEJ).
constexpr char kTitleSuffix[2] = {'E', 'J'};

// True when each of the count palettes at set begins with the mark.
bool is_palette_set(const uint8_t* set, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (std::memcmp(set + kPaletteSize * i, kPaletteMark, sizeof kPaletteMark) != 0) return false;
  }
  return true;
}

}  // namespace

result_t ext_prg_set(const char* drive_root, const char* base_name, int32_t image_count) {
  char path[16];
  heap_block buffer(kPrgSize);
  if (!buffer) return errormes(RES_NO_MEMORY, "ext_prg_set");
  uint8_t* const prg = buffer.get();

  std::snprintf(path, sizeof path, "%s%s.PRG", drive_root, base_name);
  const result_t got = fread_chk(path, prg, 1, kPrgSize, 0);
  if (got < 0) return errormes(got, "fread_chk");
  const size_t length = static_cast<size_t>(got);

  // The file's own first word is not tested: a set at offset 0 is found by
  // its other palettes alone.
  std::memcpy(prg, kPaletteMark, sizeof kPaletteMark);
  const size_t set_size = kPaletteSize * static_cast<size_t>(image_count);
  size_t set = 0;
  while (set + set_size <= length && !is_palette_set(prg + set, image_count)) set += 4;
  if (set + set_size > length) return errormes(RES_UNSUPPORTED, path);

  for (int32_t i = 0; i < image_count; ++i) {
    if (image_count == 2) {
      std::snprintf(path, sizeof path, "%s%c", base_name, kTitleSuffix[i]);
    } else {
      std::snprintf(path, sizeof path, "%s%1d", base_name, i + 1);
    }
    // A picture that fails has reported itself; the others are still made.
    ext_pnb_img(drive_root, path, prg + set + kPaletteSize * i);
  }
  return RES_OK;
}
