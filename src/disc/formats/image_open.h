// Recognises a disc image by its contents and opens its data track.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "common/outcome.h"
#include "disc/fs/iso.h"
#include "disc/sectors/sectors.h"

// A disc image whose data track holds an ISO 9660 file system.
struct disc_image {
  std::unique_ptr<disc_sectors> sectors;
  iso_extent root;  // the root directory
  // What the image was found to be ("chd", "bin": the outermost filter's or
  // else the format's kind), set too when it is then refused or damaged;
  // nullptr while unknown.
  const char* kind = nullptr;
};

// Opens path as an ISO image (2048-byte sectors), a raw image (2352-byte
// sectors, mode 1 or mode 2 form 1; 2336, 2368 and 2448-byte sectors too), a
// CHD image, a cue sheet naming an ISO or raw image, an Alcohol, CloneCD,
// Nero or DiscJuggler image (descriptor or data file) or an ECM file of one
// (run_state().ecm_check: decoded whole once to check its checksum). Not a
// disc when it is none of them, or one of a kind that is not read;
// unreadable when it is one whose volume cannot be read, or memory runs out.
// Then *why, when given, says why. The formats are those of
// disc_formats() and the filters those of image_filters().
source_outcome open_disc(const std::filesystem::path& path, disc_image* disc,
                         reason* why = nullptr);

// Opens an image held in bytes other than a host file (a buffer in memory, a
// member of an archive) as open_disc opens a file. Such an image has no
// name and no files beside it: the formats that are read through files
// beside theirs (cue sheets, descriptors and their data files) find none,
// nor those known by a file's name, and it is none of them.
source_outcome open_disc(std::unique_ptr<image_bytes> bytes, disc_image* disc,
                         reason* why = nullptr);
