#include "disc/formats/cut_image.h"

#include <cstdint>

#include "disc/formats/data_file.h"
#include "disc/formats/track_layout.h"

namespace {

// Both formats store the first track with its two-second pregap.
constexpr uint64_t kPregapSectors = 150;

// Named as a format found from its end is (".nrg", ".cdi").
bool named_as_end_format(const format_file& file) {
  for (const disc_format* format : disc_formats())
    if ((format->traits & kReadsEnd) != 0 && format->extensions != nullptr &&
        named_as(file, format->extensions))
      return true;
  return false;
}

// A data track first on the disc is read as far as the file goes, as a raw
// image cut short is; any other image is damaged.
probe open_cut(const format_file&, disc_image* disc, reason* why) {
  static constexpr uint32_t kStrides[] = {kSectorData, 2336, kRawSector, kRawSector + 16,
                                          kRawSector + 96};
  // A damaged volume descriptor under one stride may be another's sound one.
  bool damaged = false;
  for (uint32_t stride : kStrides) {
    const probe kind =
        find_layout(*disc->sectors, kPregapSectors * stride, stride, &disc->root, why);
    if (kind == probe::found) return kind;
    damaged = damaged || kind == probe::damaged;
  }
  return damaged ? probe::damaged : damage_as(why, reason_id::image_end_cut_off);
}

}  // namespace

extern const disc_format kCutImageFormat = {
    nullptr, nullptr, nullptr, 0, kByName, named_as_end_format, open_cut};
