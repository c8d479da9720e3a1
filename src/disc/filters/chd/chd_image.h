// A CHD CD image as the bytes of its first data track: the stored part of
// each sector back to back, decompressed hunk by hunk as reads need them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "disc/filters/chd/chd_codecs.h"
#include "disc/filters/chd/chd_header.h"
#include "disc/filters/chd/chd_map.h"
#include "disc/sectors/image_bytes.h"

class chd_image : public image_bytes {
public:
  // Bytes stored per sector of the data track: 2048, 2336 or 2352.
  virtual uint32_t sector_size() const = 0;
};

// Opens the CHD file at path: its header, track list and map. nullptr with
// *why set when it cannot be read as a CD image; *damaged, when given, then
// tells a damaged map from a file of a kind that is not read. A hunk is read
// only when a read needs it: one that is damaged, or whose codec this build
// does not decode, fails that read (fault() names the hunk).
std::unique_ptr<chd_image> open_chd(const std::filesystem::path& path, std::string* why,
                                    bool* damaged = nullptr);

// The same over the bytes of a CHD file, already open; nullptr file: "cannot
// be opened as a file".
std::unique_ptr<chd_image> open_chd(std::unique_ptr<image_bytes> file, std::string* why,
                                    bool* damaged = nullptr);

// Reads and decodes hunk into out (header.hunk_bytes bytes), with block as
// room for its stored bytes (as many). False with *why set when it is
// damaged: it cannot be read, does not decode or fails its CRC.
bool chd_read_hunk(image_bytes& file, const chd_header& header, const chd_hunk& hunk,
                   chd_decoder& decoder, uint8_t* block, uint8_t* out, const char** why);
