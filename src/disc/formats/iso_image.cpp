/*
 * Reads the file as one track of bare 2048-byte sectors from byte 0; find_layout decides.
 */
#include "disc/formats/iso_image.h"

#include "disc/formats/track_layout.h"

namespace {

probe open_iso(const format_file&, disc_image* disc, reason* why) {
  return find_layout(*disc->sectors, 0, kSectorData, &disc->root, why);
}

}  // namespace

extern const disc_format kIsoFormat = {"ISO", ".iso", nullptr, 10, 0, nullptr, open_iso};
