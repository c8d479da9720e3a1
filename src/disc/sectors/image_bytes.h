// The bytes of a disc image, wherever they are kept: a host file, a buffer in
// memory, or the decompressed data track of a compressed image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/reason.h"

// A run of an image's bytes, from start up to end.
struct byte_run {
  uint64_t start = 0;
  uint64_t end = 0;
};

class image_bytes {
public:
  virtual ~image_bytes() = default;
  virtual uint64_t size() const = 0;
  // Whether the image is at least end bytes long. Images that learn their
  // size only by reading through themselves read no further than end.
  virtual bool holds(uint64_t end) { return end <= size(); }
  // Copies length bytes from position; false when the image does not hold
  // them all or they cannot be read.
  virtual bool read(uint64_t position, void* out, size_t length) = 0;
  // Copies count pieces of piece bytes, stride bytes apart from position, to
  // the same places in out; the bytes between may be copied too (one read
  // here). Images that make their bytes (ECM) make only the pieces.
  virtual bool read_pieces(uint64_t position, uint32_t stride, uint32_t piece, uint64_t count,
                           uint8_t* out) {
    return count == 0 || read(position, out, static_cast<size_t>((count - 1) * stride + piece));
  }
  // Whether the image makes the EDC and parity of the raw sector at position
  // from its user data (as ECM does), so that checking them proves nothing.
  virtual bool makes_codes(uint64_t position) {
    (void)position;
    return false;
  }
  // Whether reaching the image's end means reading all of it (a member of
  // an archive, read forward only).
  virtual bool end_is_far() const { return false; }
  // Told which runs of bytes the reads to come will ask for. An image read
  // forward only (a member of an archive) reads them now, in one forward
  // pass, and holds them; false when that fails (why() says why). Others
  // read nothing now.
  virtual bool gather(std::vector<byte_run> runs) {
    (void)runs;
    return true;
  }
  // Why the last failed read failed; none when none did or when the bytes
  // asked for lie past the end.
  virtual const reason& why() const = 0;
  // The damage that ends the image before its own data says it ends (a
  // stream read through up to a broken record); none when nothing does.
  virtual reason_id ended_by() const { return reason_id::none; }
};

// The bytes of the host file at path; nullptr when it is no regular file
// that can be opened.
std::unique_ptr<image_bytes> open_host_image_bytes(const std::filesystem::path& path);

// The bytes held in memory, owned from now on (an image built or unpacked by
// the caller); nullptr when out of memory.
std::unique_ptr<image_bytes> memory_image_bytes(std::vector<uint8_t> bytes);
