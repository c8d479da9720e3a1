// Range checks of sizes and offsets read from files.
#pragma once

#include <cstdint>

// True when size bytes at offset lie within total bytes (64-bit, no overflow).
inline bool fits(uint64_t offset, uint64_t size, uint64_t total) {
  return offset <= total && size <= total - offset;
}
