// The fixed parts of a compressed-hunks (CHD) version 5 file: its header,
// the big-endian fields it is made of and the CRC-16 that guards its map and
// hunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "disc/sectors/image_bytes.h"

inline constexpr char kChdTag[8] = {'M', 'C', 'o', 'm', 'p', 'r', 'H', 'D'};
inline constexpr uint32_t kChdHeaderSize = 124;
inline constexpr uint32_t kChdFrame = 2448;      // one CD sector with its subcode
inline constexpr uint32_t kChdFrameData = 2352;  // the sector without the subcode
inline constexpr uint32_t kChdMaxHunk = 1024 * 1024;
inline constexpr uint64_t kChdMaxFrames = 450000;  // far more than any CD holds

// A codec tag: four ASCII letters read as a big-endian number.
constexpr uint32_t chd_tag(const char (&text)[5]) {
  return uint32_t{static_cast<uint8_t>(text[0])} << 24 |
         uint32_t{static_cast<uint8_t>(text[1])} << 16 |
         uint32_t{static_cast<uint8_t>(text[2])} << 8 | uint32_t{static_cast<uint8_t>(text[3])};
}

struct chd_header {
  uint32_t compressors[4] = {};  // codec tags of the map's slots; 0 = empty
  uint64_t logical_bytes = 0;
  uint64_t map_offset = 0;
  uint64_t meta_offset = 0;
  uint32_t hunk_bytes = 0;
  uint32_t hunk_count = 0;
  bool compressed() const { return compressors[0] != 0; }
};

// Whether the first length bytes of a file begin with the CHD tag.
bool chd_has_tag(const uint8_t* head, size_t length);

// Reads and checks the header of a CHD file that can be read on its own as a
// CD image. False with *why set when it is not one.
bool chd_read_header(image_bytes& file, chd_header* header, reason* why);

// The four letters of a codec tag, for messages ("cdlz"), with '?' for any
// byte that is no printable ASCII; text gets them and a terminating NUL.
void chd_tag_text(uint32_t tag, char text[5]);

// CRC-16/CCITT-FALSE (polynomial 0x1021, initial 0xFFFF).
uint16_t chd_crc16(const uint8_t* data, size_t length);
