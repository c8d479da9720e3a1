// The bit streams of CHD files and their canonical Huffman codes, as the
// compressed map and the huff codec use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Bits read most significant first; reading past the end is an overrun.
class chd_bit_reader {
public:
  chd_bit_reader(const uint8_t* data, size_t size)
      : data_(data), size_(size), bits_(uint64_t{size} * 8) {}
  bool overrun() const { return overrun_; }

  // The next count bits (count <= 32); zero bits past the end.
  uint32_t peek(int count) const {
    // The five bytes from the one holding the next bit hold all 32.
    const uint64_t first = position_ / 8;
    uint64_t window = 0;
    for (uint64_t at = first; at < first + 5; ++at)
      window = window << 8 | (at < size_ ? data_[at] : 0);
    const int shift = 40 - static_cast<int>(position_ % 8) - count;
    return static_cast<uint32_t>(window >> shift & ((uint64_t{1} << count) - 1));
  }
  void skip(int count) {
    position_ += static_cast<uint64_t>(count);
    if (position_ > bits_) overrun_ = true;
  }
  uint64_t read(int count) {
    uint64_t value = 0;
    for (int done = 0; done < count;) {
      const int part = count - done > 32 ? 32 : count - done;
      value = value << part | peek(part);
      skip(part);
      done += part;
    }
    return value;
  }

private:
  const uint8_t* data_;
  size_t size_;
  uint64_t bits_;
  uint64_t position_ = 0;
  bool overrun_ = false;
};

// A canonical Huffman code of up to 256 symbols with codes of up to MaxBits
// bits, the longest codes numerically smallest, decoded through a table from
// MaxBits peeked bits to the symbol and its length.
template <int MaxBits>
class chd_huffman {
public:
  // Takes the code lengths of count symbols (0: the symbol is not used).
  // False when they are longer than MaxBits or form no code.
  bool assign(const uint8_t* lengths, int count) {
    uint32_t first[MaxBits + 1] = {};
    for (int sym = 0; sym < count; ++sym) {
      if (lengths[sym] > MaxBits) return false;
      ++first[lengths[sym]];
    }
    uint32_t start = 0;
    for (int l = MaxBits; l >= 1; --l) {
      const uint32_t total = start + first[l];
      if (l != 1 && total % 2 != 0) return false;
      first[l] = start;
      start = total / 2;
    }
    std::memset(table_, 0, sizeof table_);
    for (int sym = 0; sym < count; ++sym) {
      const int l = lengths[sym];
      if (l == 0) continue;
      const uint32_t code = first[l]++;
      if (code >= 1u << l) return false;
      const int shift = MaxBits - l;
      for (uint32_t e = code << shift; e < (code + 1) << shift; ++e)
        table_[e] = static_cast<uint16_t>(l << 8 | sym);
    }
    return true;
  }

  // One symbol, or -1 when the bits match no code.
  int decode(chd_bit_reader& bits) const {
    const uint16_t entry = table_[bits.peek(MaxBits)];
    if (entry == 0) return -1;
    bits.skip(entry >> 8);
    return entry & 0xFF;
  }

private:
  uint16_t table_[1 << MaxBits];
};
