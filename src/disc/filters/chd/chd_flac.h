// The FLAC part of the cdfl and flac codecs: CD audio frames (or whole data
// sectors, or whole hunks) coded as 16-bit stereo FLAC frames without a
// stream header.
#pragma once

#include <cstddef>
#include <cstdint>

class chd_flac {
public:
  chd_flac() = default;
  ~chd_flac();
  chd_flac(const chd_flac&) = delete;
  chd_flac& operator=(const chd_flac&) = delete;

  // Decodes the FLAC frames at the start of block, coded in blocks of
  // block_size samples, into exactly samples stereo samples of out (each
  // channel's high byte first) and stores in *used how many bytes of block
  // they took. False when the frames are damaged or give another number of
  // samples.
  bool decode(const uint8_t* block, size_t length, uint32_t samples, uint32_t block_size,
              uint8_t* out, size_t* used);

private:
  void* decoder_ = nullptr;  // FLAC__StreamDecoder, kept from hunk to hunk
};
