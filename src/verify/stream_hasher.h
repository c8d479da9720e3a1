// Size, CRC-32, MD5 and SHA-1 of a stream handed over in chunks: each chunk's
// three hashes run side by side, SHA-1 and CRC-32 on the worker crew, MD5 in
// the caller or on the crew too; those on the crew go on while the caller
// fills the next chunk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/work_crew.h"
#include "verify/track_digest.h"

class stream_hasher {
public:
  // crew: the workers the hashes run on; nullptr runs them in the caller.
  // md5_here: MD5 in the caller too (a caller that only reads; one that
  // hands work of its own to the crew leaves it to the crew).
  explicit stream_hasher(work_crew* crew, bool md5_here = true);
  ~stream_hasher();
  stream_hasher(const stream_hasher&) = delete;
  stream_hasher& operator=(const stream_hasher&) = delete;

  // Hashes length bytes at data after the chunk before is done: returns with
  // their MD5 taken when it is taken here, the rest going on; they stay
  // unchanged until settle() or the next hand().
  void hand(const uint8_t* data, size_t length);
  // Returns once the chunk handed last is hashed.
  void settle();
  // The digest of everything handed over; the hasher starts afresh.
  void finish(stream_digest* out);

private:
  struct state;
  std::unique_ptr<state> s_;
};

// SHA-1 alone, in the caller: the checksums an image records of itself.
class sha1_hasher {
public:
  sha1_hasher();
  ~sha1_hasher();
  sha1_hasher(const sha1_hasher&) = delete;
  sha1_hasher& operator=(const sha1_hasher&) = delete;
  void add(const uint8_t* data, size_t length);
  std::array<uint8_t, 20> finish();

private:
  struct state;
  std::unique_ptr<state> s_;
};
