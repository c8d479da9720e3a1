// Recognises a disc image by its contents and opens its data track.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "disc/iso.h"
#include "disc/sectors.h"

// A disc image whose data track holds an ISO 9660 file system.
struct disc_image {
  std::unique_ptr<disc_sectors> sectors;
  iso_extent root;  // the root directory
};

// Opens path as an ISO image (2048-byte sectors), a raw image (2352-byte
// sectors, mode 1 or mode 2 form 1; 2336, 2368 and 2448-byte sectors too), a
// cue sheet naming one of these, a CHD file, an Alcohol, CloneCD, Nero or
// DiscJuggler image (descriptor or data file) or an ECM file of any of these.
// False when it is none of them; then *why, when given, says why in a few
// English words.
bool open_disc(const std::filesystem::path& path, disc_image* disc, std::string* why = nullptr);

// The kinds of disc image this build reads, for the version text.
const char* disc_image_kinds();
