// Numbers stored in disc image files, in either byte order.
#pragma once

#include <cstdint>

// The unsigned little-endian number in the count bytes at p (count <= 8).
inline uint64_t le_bytes(const uint8_t* p, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

// The unsigned big-endian number in the count bytes at p (count <= 8).
inline uint64_t be_bytes(const uint8_t* p, int count) {
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | p[i];
  return value;
}

inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(le_bytes(p, 2)); }
inline uint32_t le32(const uint8_t* p) { return static_cast<uint32_t>(le_bytes(p, 4)); }
inline uint32_t be32(const uint8_t* p) { return static_cast<uint32_t>(be_bytes(p, 4)); }
