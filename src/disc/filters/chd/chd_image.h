// A CHD CD image as the bytes of its first data track: the stored part of
// each sector back to back, decompressed hunk by hunk as reads need them.
#pragma once

#include <filesystem>
#include <memory>

#include "common/outcome.h"
#include "disc/filters/chd/chd_codecs.h"
#include "disc/filters/chd/chd_header.h"
#include "disc/filters/chd/chd_map.h"
#include "disc/sectors/image_bytes.h"

class chd_image : public image_bytes {
public:
  // Bytes stored per sector of the data track: 2048, 2336 or 2352.
  virtual uint32_t sector_size() const = 0;
};

// Opens the CHD file at path into *image: its header, track list and map.
// Otherwise *why says why: not a disc when it cannot be read as a CD image,
// unreadable when it does not hold the header, metadata or map its header
// declares (it is cut short), its map is damaged or memory runs out. A hunk is read only
// when a read needs it: one that is damaged, or whose codec this build does
// not decode, fails that read (why() names the hunk).
source_outcome open_chd(const std::filesystem::path& path, std::unique_ptr<chd_image>* image,
                        reason* why);

// The same over the bytes of a CHD file, already open; a nullptr file is
// not_openable_as_file.
source_outcome open_chd(std::unique_ptr<image_bytes> file, std::unique_ptr<chd_image>* image,
                        reason* why);

// Reads and decodes hunk into out (header.hunk_bytes bytes), with block as
// room for its stored bytes (as many). False with *why set to the damage
// when it cannot be read, does not decode or fails its CRC.
bool chd_read_hunk(image_bytes& file, const chd_header& header, const chd_hunk& hunk,
                   chd_decoder& decoder, uint8_t* block, uint8_t* out, reason_id* why);
