#include "disc/formats/raw_image.h"

#include <cstdint>

#include "disc/formats/track_layout.h"

namespace {

probe open_raw(const format_file&, disc_image* disc, reason* why) {
  static constexpr uint32_t kStrides[] = {kRawSector, kRawSector + 96, kRawSector + 16, 2336};
  // A damaged volume descriptor under one stride may be another's sound one.
  bool damaged = false;
  for (uint32_t stride : kStrides) {
    const probe kind = find_layout(*disc->sectors, 0, stride, &disc->root, why);
    if (kind == probe::found) return kind;
    damaged = damaged || kind == probe::damaged;
  }
  return damaged ? probe::damaged : probe::other;
}

}  // namespace

extern const disc_format kRawFormat = {"BIN", ".bin", "raw", 20, 0, nullptr, open_raw};
