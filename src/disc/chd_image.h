// A CHD CD image as the bytes of its first data track: the stored part of
// each sector back to back, decompressed hunk by hunk as reads need them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "disc/image_bytes.h"

class chd_image : public image_bytes {
public:
  // Bytes stored per sector of the data track: 2048, 2336 or 2352.
  virtual uint32_t sector_size() const = 0;
  // Why the last failed read failed; empty when none did.
  virtual const char* fault() const = 0;
};

// Opens the CHD file at path. nullptr with *why set when it cannot be read
// as a CD image.
std::unique_ptr<chd_image> open_chd(const std::filesystem::path& path, std::string* why);
