/*
 * Checks a picture's arguments and works out its sizes before a writer starts, then settles the
 * staged file at the end. The layout is filled only when the checks pass, and the commit's outcome
 * reaches the caller through the result and the optional picture_commit.
 */
#include "output/dot_image.h"

#include "platform/staged_file.h"
#include "report/errormes.h"

result_t check_dot_image(const char* path, const uint8_t* table, const uint8_t* dots,
                         uint32_t width, uint32_t height, uint16_t bits, dot_layout* layout) {
  if (bits != 24 && bits != 8 && bits != 4 && bits != 1) return RES_BAD_ARG;
  if (bits < 16 && table == nullptr) return RES_BAD_ARG;
  if (dots == nullptr || path == nullptr || width == 0 || height == 0) return RES_BAD_ARG;

  // The BMP file's size field must hold the total, so every image addresses.
  const uint64_t row_size = (uint64_t{width} * bits + 31) / 32 * 4;
  const uint32_t table_size = bits < 16 ? 4u << bits : 0;
  const uint64_t bmp_size = kBmpHeadersSize + table_size + row_size * height;
  if (bmp_size > UINT32_MAX) return RES_BAD_ARG;

  layout->row_size = static_cast<size_t>(row_size);
  layout->line_size = static_cast<size_t>((uint64_t{width} * bits + 7) / 8);
  layout->table_size = table_size;
  layout->bmp_size = static_cast<uint32_t>(bmp_size);
  return RES_OK;
}

result_t finish_picture(staged_file& file, const char* path, result_t so_far,
                        picture_commit* commit) {
  if (so_far == RES_OK) {
    switch (file.commit(commit == nullptr || !commit->keep_existing)) {
      case staged_file::committed::yes:
        report_done(path);
        return RES_OK;
      // A kept name counts as success but prints no done line.
      case staged_file::committed::name_taken:
        if (commit != nullptr) commit->name_taken = true;
        return RES_OK;
      case staged_file::committed::failed:
        so_far = RES_WRITE_FAILED;
        break;
    }
  }
  // Reached by an earlier failure as well as a failed commit.
  if (commit != nullptr) commit->error = file.error();
  return so_far;
}
