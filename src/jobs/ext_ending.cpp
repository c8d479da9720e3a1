// ENDING.BMP, whose palette lies in the ending window of COMMON.DAT.
#include <cstdio>

#include "common/heap_block.h"
#include "jobs/job_steps.h"
#include "jobs/jobs.h"
#include "reader/fread_chk.h"
#include "report/errormes.h"

namespace {

// Bytes 34560 to 37119 of COMMON.DAT.
constexpr int32_t kWindowOffset = 34560;
constexpr int32_t kWindowSize = 2560;
constexpr size_t kPaletteSize = 512;  // 256 stored colour words
// The palette's first two colour words.
constexpr uint8_t kMarker[4] = {0xFF, 0xFF, 0x7F, 0xFF};

}  // namespace

result_t ext_ending(const char* drive_root) {
  char path[16];
  heap_block buffer(kWindowSize);
  if (!buffer) return errormes(RES_NO_MEMORY, "ext_ending");
  const uint8_t* const window = buffer.get();

  std::snprintf(path, sizeof path, "%sCOMMON.DAT", drive_root);
  if (errormes(fread_chk(path, buffer.get(), 0, kWindowSize, kWindowOffset), "fread_chk") != RES_OK)
    return RES_REPORTED;

  // The palette begins at the marker and must lie wholly inside the window;
  // a missing marker (found at the window's end) fails the same test.
  const size_t palette = find_marker(window, kWindowSize, kMarker, sizeof kMarker, 4);
  if (palette + kPaletteSize > kWindowSize) return RES_REPORTED;
  return ext_pnb_img(drive_root, "ENDING", window + palette) == RES_OK ? RES_OK : RES_REPORTED;
}
