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
  uint32_t peek(int count) {
    if (held_ < count) refill();
    return count == 0 ? 0 : static_cast<uint32_t>(window_ >> (64 - count));
  }
  void skip(int count) {
    if (held_ < count) refill();
    window_ <<= count;
    held_ -= count;
    consumed_ += static_cast<uint64_t>(count);
    if (consumed_ > bits_) overrun_ = true;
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
  // Tops the window up to at least 57 bits, the bytes past the end as zeros.
  void refill() {
    for (; held_ <= 56; held_ += 8, ++next_)
      window_ |= uint64_t{next_ < size_ ? data_[next_] : uint8_t{0}} << (56 - held_);
  }

  const uint8_t* data_;
  size_t size_;
  uint64_t bits_;
  uint64_t window_ = 0;  // the next held_ bits, the first of them highest
  int held_ = 0;
  size_t next_ = 0;  // the next byte to take into the window
  uint64_t consumed_ = 0;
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
