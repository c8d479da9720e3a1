// Test material for PRS blocks: a builder that codes chosen items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace prs_fixtures {

using bytes = std::vector<uint8_t>;

// Codes items exactly as asked, distance and count fields unchecked.
struct block_builder {
  bytes data;
  size_t control = 0;
  unsigned used = 8;

  void bit(unsigned b) {
    if (used == 8) {
      control = data.size();
      data.push_back(0);
      used = 0;
    }
    data[control] |= static_cast<uint8_t>(b << used++);
  }
  void literal(uint8_t b) {
    bit(1);
    data.push_back(b);
  }
  // Count 2 to 5, distance 1 to 256.
  void short_copy(unsigned count, unsigned distance) {
    bit(0);
    bit(0);
    bit((count - 2) >> 1);
    bit((count - 2) & 1);
    data.push_back(static_cast<uint8_t>(256 - distance));
  }
  // Count 3 to 9 in the low bits of the word, distance 1 to 8192.
  void long_copy(unsigned count, unsigned distance) {
    const unsigned word = (8192 - distance) << 3 | (count - 2);
    bit(0);
    bit(1);
    data.push_back(static_cast<uint8_t>(word));
    data.push_back(static_cast<uint8_t>(word >> 8));
  }
  // Count 1 to 256 in a third byte, distance 1 to 8191.
  void long_copy_counted(unsigned count, unsigned distance) {
    const unsigned word = (8192 - distance) << 3;
    bit(0);
    bit(1);
    data.push_back(static_cast<uint8_t>(word));
    data.push_back(static_cast<uint8_t>(word >> 8));
    data.push_back(static_cast<uint8_t>(count - 1));
  }
  bytes end() {
    bit(0);
    bit(1);
    data.push_back(0);
    data.push_back(0);
    return data;
  }
};

}  // namespace prs_fixtures
