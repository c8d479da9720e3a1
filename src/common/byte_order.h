// Numbers in the bytes of files, in either byte order, read and written.
#pragma once

#include <cstdint>
#include <cstring>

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

// The low 16 bits of value at p, least significant byte first.
inline void put16(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

// value at p, least significant byte first.
inline void put32(uint8_t* p, uint32_t value) {
  put16(p, value);
  put16(p + 2, value >> 16);
}

// value at p, most significant byte first.
inline void put_be32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value >> 24);
  p[1] = static_cast<uint8_t>(value >> 16);
  p[2] = static_cast<uint8_t>(value >> 8);
  p[3] = static_cast<uint8_t>(value);
}

// The four bytes at p as the host holds a number, for code that reorders
// them itself (any alignment).
inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
