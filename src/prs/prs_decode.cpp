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
// next byte of the block is a control byte: for nbits below 4 bit
// 8 * nbits + (bits & 7) of kNeedsControl tells (none pending; 0; 0 0; 0 0 x).
constexpr uint32_t kNeedsControl = 0x000000FFu | 0x5500u | 0x110000u | 0x11000000u;

inline bool needs_control_byte(uint32_t bits, unsigned nbits) {
  return nbits < 4 && ((kNeedsControl >> (8 * nbits + (bits & 7))) & 1);
}

// One 16-byte load and store where the target has them.
inline void copy16(uint8_t* dst, const uint8_t* src) {
  uint8_t moved[16];
  std::memcpy(moved, src, 16);
  std::memcpy(dst, moved, 16);
}

// Copies count bytes, sizeof(T) to 2 x sizeof(T) of them, as two moves of
// sizeof(T) bytes: from the start and up to the end.
template <typename T>
inline void copy_ends(uint8_t* dst, const uint8_t* src, uint32_t count) {
  T head, tail;
  std::memcpy(&head, src, sizeof head);
  std::memcpy(&tail, src + count - sizeof tail, sizeof tail);
  std::memcpy(dst, &head, sizeof head);
  std::memcpy(dst + count - sizeof tail, &tail, sizeof tail);
}

// Copies count bytes between areas that do not overlap, with fixed-size moves
// that may overlap each other but never pass either area. A copy is at most
// 256 bytes, too short for a call to memcpy to pay.
inline void copy_disjoint(uint8_t* dst, const uint8_t* src, uint32_t count) {
  if (count >= 16) {
    uint32_t i = 0;
    for (; i + 16 <= count; i += 16) copy16(dst + i, src + i);
    if (i < count) copy16(dst + count - 16, src + count - 16);
  } else if (count >= 8) {
    copy_ends<uint64_t>(dst, src, count);
  } else if (count >= 4) {
    copy_ends<uint32_t>(dst, src, count);
  } else if (count >= 2) {
    copy_ends<uint16_t>(dst, src, count);
  } else if (count == 1) {
    *dst = *src;
  }
}

// Copies count (at least 16) bytes forward from src to dst, which lies at
// least 16 bytes after src: each 16-byte move reads only bytes that earlier
// moves have written, so overlapping areas give the byte-by-byte result.
inline void copy_forward(uint8_t* dst, const uint8_t* src, uint32_t count) {
  uint32_t i = 0;
  for (; i + 32 <= count; i += 32) {
    copy16(dst + i, src + i);
    copy16(dst + i + 16, src + i + 16);
  }
  if (i + 16 <= count) {
    copy16(dst + i, src + i);
    i += 16;
  }
  if (i < count) copy16(dst + count - 16, src + count - 16);
}

// Appends count bytes taken from distance bytes back, with the result of a
// byte-by-byte copy: where distance < count the last distance bytes repeat.
inline void copy_back(uint8_t* dst, uint32_t distance, uint32_t count) {
  const uint8_t* src = dst - distance;
  if (count < 16) {
    if (distance >= count) {
      copy_disjoint(dst, src, count);
      return;
    }
  } else if (distance >= 16) {
    copy_forward(dst, src, count);
    return;
  }
  if (distance == 1) {
    std::memset(dst, *src, count);
    return;
  }
  // A short pattern: lay it down in pieces that double the repeated part
  // (done stays a multiple of distance, each piece ends where the output
  // written so far ends) until it spans 16 bytes, then copy from that far back.
  uint32_t done = 0;
  while (done < count && done < 16) {
    const uint32_t piece = std::min(done + distance, count - done);
    copy_disjoint(dst + done, src, piece);
    done += piece;
  }
  if (done < count) {
    if (count - done >= 16) {
      copy_forward(dst + done, dst, count - done);
    } else {
      copy_disjoint(dst + done, dst, count - done);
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
      // Control bytes FF with no bits pending: eight literals each, taken
      // whole (incompressible data is mostly this).
      if (nbits == 0) {
        for (;;) {
          if constexpr (kScan) {
            if (limit - p < 9 || produced > kMaxOutput - 8) break;
          }
          if (*p != 0xFF) break;
          if constexpr (!kScan) std::memcpy(destination + produced, p + 1, 8);
          p += 9;
          produced += 8;
        }
      }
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
