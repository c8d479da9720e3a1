// Decoding one CHD hunk: the CD codecs (base data and subcode compressed
// apart) and the generic ones over the whole hunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/reason.h"

// The CD codec tags this build decodes, separated by spaces ("cdlz cdzl cdfl
// cdzs"); the generic codecs of the same libraries come with them, and huff
// always.
const char* chd_codec_names();

// Whether the tag names one of chdman's codecs (for CD images, for any data:
// zlib, lzma, zstd, huff, flac, or for A/V: avhu), decoded by this build or not.
bool chd_codec_of_chdman(uint32_t tag);

// Whether this build decodes hunks of the codec tag.
bool chd_codec_known(uint32_t tag);

class chd_decoder {
public:
  // Buffers for hunks of hunk_bytes bytes; nullptr when memory runs out.
  static std::unique_ptr<chd_decoder> make(uint32_t hunk_bytes);
  ~chd_decoder();
  chd_decoder(const chd_decoder&) = delete;
  chd_decoder& operator=(const chd_decoder&) = delete;

  // Decodes the block of length bytes, compressed with the codec tag, into
  // exactly hunk_bytes bytes of out. False with *why set when the block is
  // damaged or decodes to another length.
  bool decode(uint32_t tag, const uint8_t* block, size_t length, uint8_t* out, reason_id* why);

private:
  struct state;
  explicit chd_decoder(std::unique_ptr<state> s);
  std::unique_ptr<state> s_;
};
