// PRS block scanner and decoder: one parse, run either checked and without
// output (check_prs) or unchecked into the caller's buffer (dec_prs).
#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "prs/prs.h"

namespace {

constexpr uint32_t kMaxOutput = uint32_t{1} << 30;

// Control bits not yet taken sit in the low bits of bits, lowest first; every
// bit above the nbits pending ones is 0. An item starts with 1 (literal, one
// bit), 0 1 (long copy or end marker, two bits) or 0 0 x y (short copy, four).
// True when the pending bits do not complete the next item's code, so that the
// next byte of the block is a control byte.
bool needs_control_byte(uint32_t bits, unsigned nbits) {
  if (nbits >= 4) return false;
  if (nbits == 0) return true;
  if (bits & 1) return false;
  if (nbits == 1) return true;
  return (bits & 2) == 0;
}

// Copies count bytes between areas that do not overlap. Counts up to 16 use
// two fixed-size moves that may overlap each other but never pass the area.
inline void copy_disjoint(uint8_t* dst, const uint8_t* src, uint32_t count) {
  if (count >= 8) {
    if (count > 16) {
      std::memcpy(dst, src, count);
      return;
    }
    uint64_t head, tail;
    std::memcpy(&head, src, 8);
    std::memcpy(&tail, src + count - 8, 8);
    std::memcpy(dst, &head, 8);
    std::memcpy(dst + count - 8, &tail, 8);
  } else if (count >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, src, 4);
    std::memcpy(&tail, src + count - 4, 4);
    std::memcpy(dst, &head, 4);
    std::memcpy(dst + count - 4, &tail, 4);
  } else if (count >= 2) {
    uint16_t head, tail;
    std::memcpy(&head, src, 2);
    std::memcpy(&tail, src + count - 2, 2);
    std::memcpy(dst, &head, 2);
    std::memcpy(dst + count - 2, &tail, 2);
  } else if (count == 1) {
    *dst = *src;
  }
}

// Appends count bytes taken from distance bytes back, with the result of a
// byte-by-byte copy: where distance < count the last distance bytes repeat.
inline void copy_back(uint8_t* dst, uint32_t distance, uint32_t count) {
  const uint8_t* pattern = dst - distance;
  if (distance >= count) {
    copy_disjoint(dst, pattern, count);
  } else if (distance == 1) {
    std::memset(dst, *pattern, count);
  } else {
    // Each piece repeats the pattern from its start; done stays a multiple of
    // distance and each piece ends where the output written so far ends.
    uint32_t done = 0;
    while (done < count) {
      const uint32_t piece = std::min(done + distance, count - done);
      copy_disjoint(dst + done, pattern, piece);
      done += piece;
    }
  }
}

// Runs the parse from start. kScan: every byte is read only before limit,
// every distance is tested against the output so far and the output against
// 2^30, and nothing is written but the two lengths. Otherwise: no tests, the
// output goes to destination.
template <bool kScan>
result_t parse_block(const uint8_t* start, const uint8_t* limit, uint8_t* destination,
                     int32_t* compressed_length, int32_t* decompressed_length) {
  const uint8_t* p = start;
  uint32_t bits = 0;
  unsigned nbits = 0;
  uint32_t produced = 0;
  for (;;) {
    if (needs_control_byte(bits, nbits)) {
      if constexpr (kScan) {
        if (p == limit) return RES_OUT_OF_DATA;
      }
      bits |= uint32_t{*p++} << nbits;
      nbits += 8;
    }

    if (bits & 1) {
      // A run of literals: their data bytes follow one another.
      const unsigned run = static_cast<unsigned>(std::countr_one(bits));
      if constexpr (kScan) {
        if (static_cast<size_t>(limit - p) < run) return RES_OUT_OF_DATA;
      } else {
        copy_disjoint(destination + produced, p, run);
      }
      p += run;
      produced += run;
      bits >>= run;
      nbits -= run;
      if constexpr (kScan) {
        if (produced > kMaxOutput) return RES_OUT_OF_DATA;
      }
      continue;
    }

    uint32_t distance, count;
    if (bits & 2) {
      bits >>= 2;
      nbits -= 2;
      if constexpr (kScan) {
        if (limit - p < 2) return RES_OUT_OF_DATA;
      }
      const uint32_t word = p[0] | uint32_t{p[1]} << 8;
      p += 2;
      if (word == 0) {
        if constexpr (kScan) {
          if (compressed_length) *compressed_length = static_cast<int32_t>(p - start);
          if (decompressed_length) *decompressed_length = static_cast<int32_t>(produced);
        }
        return RES_OK;
      }
      distance = 8192 - (word >> 3);
      if (word & 7) {
        count = (word & 7) + 2;
      } else {
        if constexpr (kScan) {
          if (p == limit) return RES_OUT_OF_DATA;
        }
        count = uint32_t{*p++} + 1;
      }
    } else {
      count = ((bits >> 2) & 1) * 2 + ((bits >> 3) & 1) + 2;
      bits >>= 4;
      nbits -= 4;
      if constexpr (kScan) {
        if (p == limit) return RES_OUT_OF_DATA;
      }
      distance = 256 - uint32_t{*p++};
    }

    if constexpr (kScan) {
      if (distance > produced) return RES_BAD_REFERENCE;
    } else {
      copy_back(destination + produced, distance, count);
    }
    produced += count;
    if constexpr (kScan) {
      if (produced > kMaxOutput) return RES_OUT_OF_DATA;
    }
  }
}

}  // namespace

result_t check_prs(const uint8_t* start, const uint8_t* end, int32_t* compressed_length,
                   int32_t* decompressed_length) {
  if (start == nullptr || end == nullptr || end < start) return RES_BAD_ARG;
  // A compressed length must fit its 32-bit output: a block reaching past
  // INT32_MAX bytes is treated like one reaching past end.
  const uint8_t* limit = end - start > INT32_MAX ? start + INT32_MAX : end;
  return parse_block<true>(start, limit, nullptr, compressed_length, decompressed_length);
}

result_t dec_prs(const uint8_t* source, uint8_t* destination) {
  if (source == nullptr || destination == nullptr) return RES_BAD_ARG;
  return parse_block<false>(source, nullptr, destination, nullptr, nullptr);
}
