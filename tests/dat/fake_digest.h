// A stand-in for reading a source's tracks, for the program's tests: the
// "source" is a text file that lists what reading it finds, one line each.
//
//   kind chd             the source's kind
//   track SIZE SEED      a data track (audio: "audio SIZE SEED")
//   cue SIZE SEED        the source is a cue sheet of these bytes
//   unreadable           the source cannot be read (chd_hunk_crc 3)
//   carried N            it carries a failure: CHD hunk N fails its CRC
//
// Every hash of a stream derives from its seed (fake_stream), so that a
// test's dat can list the same.
#pragma once

#include <cstdint>

#include "verify/track_digest.h"

inline stream_digest fake_stream(uint64_t size, uint8_t seed) {
  stream_digest d;
  d.size = size;
  d.crc32 = 0x01010101u * seed;
  d.md5.fill(seed);
  d.sha1.fill(static_cast<uint8_t>(seed ^ 0x5A));
  return d;
}
