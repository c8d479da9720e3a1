// PRS blocks from arbitrary bytes: the scanner with an exact bound, the
// decoder into a buffer of exactly the reported length, a plain byte-by-byte
// reference parse to compare both with, and compressor round trips.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "prs/prs.h"

using fuzz_support::fail;

namespace {

// Output lengths above this are measured but not decoded, to bound memory.
constexpr int32_t kMaxDecoded = 1 << 24;

// A heap copy of exactly size bytes, so that any read past it is caught.
std::unique_ptr<uint8_t[]> exact_copy(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  return copy;
}

// The block format parsed one control bit at a time, the simplest way: the
// lengths and the output that the scanner and the decoder must agree with.
// Returns 0, -504 or -505 like check_prs.
result_t reference_parse(const uint8_t* start, const uint8_t* end, int32_t* compressed,
                         std::vector<uint8_t>* out) {
  const uint8_t* at = start;
  unsigned control = 0, left = 0;
  auto byte = [&](uint8_t* b) {
    if (at >= end) return false;
    *b = *at++;
    return true;
  };
  auto bit = [&](unsigned* b) {
    if (left == 0) {
      uint8_t c;
      if (!byte(&c)) return false;
      control = c;
      left = 8;
    }
    *b = control & 1;
    control >>= 1;
    --left;
    return true;
  };
  out->clear();
  for (;;) {
    unsigned b0, b1;
    if (!bit(&b0)) return RES_OUT_OF_DATA;
    uint32_t count, distance;
    if (b0 == 1) {
      uint8_t literal;
      if (!byte(&literal)) return RES_OUT_OF_DATA;
      out->push_back(literal);
      continue;
    }
    if (!bit(&b1)) return RES_OUT_OF_DATA;
    if (b1 == 0) {
      unsigned x, y;
      uint8_t b;
      if (!bit(&x) || !bit(&y) || !byte(&b)) return RES_OUT_OF_DATA;
      count = 2 * x + y + 2;
      distance = 256 - b;
    } else {
      uint8_t lo, hi;
      if (!byte(&lo) || !byte(&hi)) return RES_OUT_OF_DATA;
      if (lo == 0 && hi == 0) {
        *compressed = static_cast<int32_t>(at - start);
        return RES_OK;
      }
      const uint32_t word = lo | uint32_t{hi} << 8;
      distance = 8192 - (word >> 3);
      count = (word & 7) + 2;
      if ((word & 7) == 0) {
        uint8_t n;
        if (!byte(&n)) return RES_OUT_OF_DATA;
        count = n + 1u;
      }
    }
    if (distance > out->size()) return RES_BAD_REFERENCE;
    for (uint32_t i = 0; i < count; ++i) out->push_back((*out)[out->size() - distance]);
    if (out->size() > kMaxDecoded) return RES_OUT_OF_DATA;  // stands for 2^30; see below
  }
}

// Scans, decodes and checks the block that begins at block, the area ending at end.
// Returns the block's compressed length, or 0 when check_prs refused it.
int32_t check_block(const uint8_t* block, const uint8_t* end) {
  int32_t compressed = -7, decompressed = -7;
  const result_t scanned = check_prs(block, end, &compressed, &decompressed);
  int32_t ref_compressed = 0;
  std::vector<uint8_t> ref_out;
  const result_t ref = reference_parse(block, end, &ref_compressed, &ref_out);
  if (scanned != RES_OK) {
    if (scanned != RES_BAD_REFERENCE && scanned != RES_OUT_OF_DATA)
      fail("check_prs returned %d", scanned);
    if (compressed != -7 || decompressed != -7) fail("check_prs failed but wrote its outputs");
    // The reference stops early at its own output cap, which check_prs need not share.
    if (ref != scanned && ref_out.size() <= kMaxDecoded)
      fail("check_prs returned %d, the reference parse %d", scanned, ref);
    return 0;
  }
  if (compressed < 3 || compressed > end - block) fail("compressed length %d", compressed);
  if (decompressed < 0 || decompressed > (1 << 30)) fail("decompressed length %d", decompressed);
  if (decompressed > kMaxDecoded) return compressed;
  if (ref != RES_OK || ref_compressed != compressed ||
      ref_out.size() != static_cast<size_t>(decompressed))
    fail("check_prs %d/%d, reference %d: %d/%zu", compressed, decompressed, ref, ref_compressed,
         ref_out.size());

  // The block alone, in exactly its own bytes: the same lengths, and one byte
  // less is too little.
  std::unique_ptr<uint8_t[]> alone = exact_copy(block, static_cast<size_t>(compressed));
  int32_t again_c = 0, again_d = 0;
  if (check_prs(alone.get(), alone.get() + compressed, &again_c, &again_d) != RES_OK ||
      again_c != compressed || again_d != decompressed)
    fail("the exactly bounded re-scan differs");
  if (check_prs(alone.get(), alone.get() + compressed - 1, nullptr, nullptr) != RES_OUT_OF_DATA)
    fail("a block one byte short was accepted");

  std::unique_ptr<uint8_t[]> out(new uint8_t[static_cast<size_t>(decompressed)]);
  if (dec_prs(alone.get(), out.get()) != RES_OK) fail("dec_prs failed on an accepted block");
  if (decompressed > 0 && std::memcmp(out.get(), ref_out.data(), ref_out.size()) != 0)
    fail("dec_prs output differs from the reference parse");
  return compressed;
}

// Compresses data, then scans and decodes the block and compares.
void round_trip(const uint8_t* data, size_t size) {
  const size_t bound = enc_prs_bound(size);
  std::unique_ptr<uint8_t[]> packed(new uint8_t[bound]);
  size_t written = 0;
  const result_t encoded = enc_prs(data, size, packed.get(), bound, &written);
  if (encoded != RES_OK) fail("enc_prs returned %d for %zu bytes", encoded, size);
  if (written < 3 || written > bound) fail("enc_prs wrote %zu of %zu bytes", written, bound);
  int32_t compressed = 0, decompressed = 0;
  if (check_prs(packed.get(), packed.get() + written, &compressed, &decompressed) != RES_OK ||
      static_cast<size_t>(compressed) != written || static_cast<size_t>(decompressed) != size)
    fail("enc_prs output does not scan back to its own size");
  std::unique_ptr<uint8_t[]> out(new uint8_t[size]);
  if (dec_prs(packed.get(), out.get()) != RES_OK) fail("dec_prs failed on enc_prs output");
  if (size > 0 && std::memcmp(out.get(), data, size) != 0) fail("round trip changed the data");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> input = exact_copy(data, size);
  const uint8_t* end = input.get() + size;

  // A run of blocks back to back, walked by their compressed lengths.
  for (const uint8_t* at = input.get(); at < end;) {
    const int32_t step = check_block(at, end);
    if (step == 0) break;
    at += step;
  }
  round_trip(input.get(), size);
  return 0;
}
