#include "graphics/pnb.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr size_t kPageRows = 32;
constexpr size_t kRowBytes = 64;  // 32 entries of one page row
constexpr size_t kPnbBytes = 2 * kPageRows * kRowBytes;

}  // namespace

result_t double_pnb(const void* source, void* destination) {
  if (source == nullptr || destination == nullptr) return RES_BAD_ARG;
  // A private copy lets source and destination overlap in any way.
  uint8_t pages[kPnbBytes];
  std::memcpy(pages, source, kPnbBytes);
  uint8_t* out = static_cast<uint8_t*>(destination);
  // Block i is row i of page 1 (i < 32) or row i - 32 of page 2; each map row
  // takes the page 1 row followed by the page 2 row.
  for (size_t i = 0; i < 2 * kPageRows; ++i) {
    const size_t place = (i % kPageRows) * 2 + i / kPageRows;
    std::memcpy(out + place * kRowBytes, pages + i * kRowBytes, kRowBytes);
  }
  return RES_OK;
}

result_t opti_ss_pnb(uint16_t* map, uint16_t* mode, uint32_t count) {
  if (map == nullptr || mode == nullptr || count == 0) return RES_BAD_ARG;
  const uint8_t* stored = reinterpret_cast<const uint8_t*>(map);
  const uint16_t bank = static_cast<uint16_t>(stored[0] << 8) & 0xF000;
  // First only read the stored entries, then rewrite them in a second pass:
  // kept apart, both loops run many entries at a time.
  uint16_t seen_bits = 0;
  uint16_t lowest = 0xFFFF;
  uint16_t banks_differ = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t value = static_cast<uint16_t>(stored[2 * i] << 8 | stored[2 * i + 1]);
    seen_bits |= value;
    const uint16_t number = value & 0x0FFF;
    lowest = number < lowest ? number : lowest;
    banks_differ |= (value & 0xF000) ^ bank;
  }
  const bool mixed = banks_differ != 0;

  // The finest step among the character numbers gives the bits per dot.
  uint16_t found = 0;
  if (seen_bits & 1) {
    found = 4;
  } else if (seen_bits & 2) {
    found = 8;
  } else if (seen_bits & 4) {
    found = 16;
  }
  // Without a mode the entries are still left in native order, unnormalised.
  // A map that mixes banks keeps them and is marked by an odd mode.
  uint16_t subtrahend = 0;
  if (found != 0) {
    subtrahend = mixed ? lowest : static_cast<uint16_t>(bank | lowest);
    *mode = mixed ? static_cast<uint16_t>(found + 1) : found;
  }
  uint8_t* bytes = reinterpret_cast<uint8_t*>(map);
  for (size_t i = 0; i < count; ++i) {
    const uint16_t value = static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    map[i] = static_cast<uint16_t>(value - subtrahend);
  }
  return found != 0 ? RES_OK : RES_BAD_ARG;
}
