/*
 * Decodes a raw deflate stream in one call, with an engine chosen at build time by
 * TESK_LIBDEFLATE. The constructor makes the engine and each exact call reuses it. A failed
 * constructor leaves engine_ null, and exact does not test for that, so ready() must be checked
 * first.
 */
#include "disc/filters/chd/chd_inflate.h"

#include <limits>
#include <new>

#ifdef TESK_LIBDEFLATE
#include <libdeflate.h>
#else
#include <zlib.h>
#endif

chd_inflater::~chd_inflater() = default;

#ifdef TESK_LIBDEFLATE

struct chd_inflater::engine {
  libdeflate_decompressor* d;
};

chd_inflater::chd_inflater() {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  if (d == nullptr) return;
  engine_.reset(new (std::nothrow) engine{d});
  if (!engine_) libdeflate_free_decompressor(d);
}

void chd_inflater::release::operator()(engine* e) const {
  libdeflate_free_decompressor(e->d);
  delete e;
}

bool chd_inflater::exact(const uint8_t* in, size_t length, uint8_t* out, size_t size) {
  // With no place for the decoded length, anything but exactly size bytes fails.
  return libdeflate_deflate_decompress(engine_->d, in, length, out, size, nullptr) ==
         LIBDEFLATE_SUCCESS;
}

#else

struct chd_inflater::engine {
  z_stream zs{};
};

chd_inflater::chd_inflater() {
  engine_.reset(new (std::nothrow) engine);
  // The pointer is released before the delete because the deleter would call inflateEnd on a
  // stream that was never set up.
  if (engine_ && inflateInit2(&engine_->zs, -MAX_WBITS) != Z_OK) {
    delete engine_.release();
  }
}

void chd_inflater::release::operator()(engine* e) const {
  inflateEnd(&e->zs);
  delete e;
}

bool chd_inflater::exact(const uint8_t* in, size_t length, uint8_t* out, size_t size) {
  constexpr size_t kMax = std::numeric_limits<uInt>::max();
  if (length > kMax || size > kMax) return false;  // larger than any hunk
  z_stream& zs = engine_->zs;
  if (inflateReset(&zs) != Z_OK) return false;
  zs.next_in = const_cast<Bytef*>(in);
  zs.avail_in = static_cast<uInt>(length);
  zs.next_out = out;
  zs.avail_out = static_cast<uInt>(size);
  // Z_STREAM_END alone would accept a stream that ends early, so the output count is compared too.
  return inflate(&zs, Z_FINISH) == Z_STREAM_END && zs.total_out == size;
}

#endif
