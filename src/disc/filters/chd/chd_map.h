// The hunk map of a CHD file: where each hunk's data lies and how it was
// stored, from either the plain map of an uncompressed file or the
// Huffman-coded map of a compressed one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disc/filters/chd/chd_header.h"
#include "disc/sectors/image_bytes.h"

enum class chd_store : uint8_t {
  codec,  // compressed with the codec of slot `slot`
  raw,    // stored as it is
  zero,   // never written: all zero bytes
};

struct chd_hunk {
  chd_store store = chd_store::zero;
  uint8_t slot = 0;
  bool has_crc = false;  // raw hunks of uncompressed files carry none
  uint16_t crc = 0;      // CRC-16 of the decoded hunk
  uint32_t length = 0;   // bytes of the block in the file
  uint64_t offset = 0;   // file offset of the block
  bool operator==(const chd_hunk&) const = default;
};

// Reads the map of the file whose header is given. Copies of earlier hunks
// are resolved to the hunk they copy. Every block lies within the file, no
// longer than a hunk, and names a slot that holds a codec. False with *why set
// when the map is damaged or needs a parent file.
bool chd_read_map(image_bytes& file, const chd_header& header, std::vector<chd_hunk>* map,
                  reason* why);
