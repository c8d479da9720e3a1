// Test material for PRS blocks: a plain reference decoder, a block builder
// that codes chosen items, and generators of input data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace prs_fixtures {

using bytes = std::vector<uint8_t>;

// Plain decoder: one control bit at a time, copies one byte at a time.
// Returns the number of bytes written.
inline size_t reference_dec_prs(const uint8_t* src, uint8_t* dst) {
  uint8_t* out = dst;
  unsigned control = 0, left = 0;
  auto bit = [&]() {
    if (left == 0) {
      control = *src++;
      left = 8;
    }
    const unsigned b = control & 1;
    control >>= 1;
    --left;
    return b;
  };
  for (;;) {
    if (bit()) {
      *out++ = *src++;
      continue;
    }
    size_t count, distance;
    if (bit()) {
      const unsigned word = src[0] | src[1] << 8;
      src += 2;
      if (word == 0) return static_cast<size_t>(out - dst);
      distance = 8192 - (word >> 3);
      count = (word & 7) != 0 ? (word & 7) + 2 : *src++ + 1u;
    } else {
      const unsigned x = bit();
      const unsigned y = bit();
      count = 2 * x + y + 2;
      distance = 256 - *src++;
    }
    for (; count > 0; --count, ++out) *out = out[-static_cast<ptrdiff_t>(distance)];
  }
}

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
  void short_copy(unsigned count, unsigned distance) {
    bit(0);
    bit(0);
    bit((count - 2) >> 1);
    bit((count - 2) & 1);
    data.push_back(static_cast<uint8_t>(256 - distance));
  }
  // Count 3 to 9 in the low bits of the word.
  void long_copy(unsigned count, unsigned distance) {
    const unsigned word = (8192 - distance) << 3 | (count - 2);
    bit(0);
    bit(1);
    data.push_back(static_cast<uint8_t>(word));
    data.push_back(static_cast<uint8_t>(word >> 8));
  }
  // Count 1 to 256 in a third byte.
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

inline bytes random_bytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  bytes out(size);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

// Words of a fixed vocabulary, frequent ones more often, with spaces,
// full stops and line breaks.
inline bytes text_like(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> words(400);
  for (auto& w : words) {
    const unsigned length = 2 + rng() % 8;
    for (unsigned i = 0; i < length; ++i) w.push_back(static_cast<char>('a' + rng() % 26));
  }
  bytes out;
  while (out.size() < size) {
    const std::string& w = words[rng() % (rng() % words.size() + 1)];
    out.insert(out.end(), w.begin(), w.end());
    const unsigned r = rng() % 16;
    if (r == 0) out.push_back('.');
    out.push_back(r == 1 ? '\n' : ' ');
  }
  out.resize(size);
  return out;
}

}  // namespace prs_fixtures
