// PRS compressor: hash-chain match finding over the whole 8192-byte window,
// matches valued by the bits they save, lazy evaluation of the next position.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "prs/prs.h"

namespace {

constexpr size_t kMaxInput = size_t{1} << 30;
constexpr uint32_t kWindow = 8192;
constexpr uint32_t kShortWindow = 256;
constexpr uint32_t kMaxCount = 256;
// Chain candidates examined per position, and the match length that ends the
// search (and the lazy look at the next position) at once.
constexpr unsigned kChainDepth = 48;
constexpr uint32_t kNiceLength = 64;

// Bits of each item: its code bits plus 8 per data byte.
constexpr int kLiteralBits = 1 + 8;
constexpr int kShortBits = 4 + 8;
constexpr int kLongBits = 2 + 16;
constexpr int kLongCountBits = 2 + 24;

struct match {
  uint32_t count = 0;
  uint32_t distance = 0;
  int saving = 0;  // bits saved against literals for the same bytes
};

// The cheapest way to code up to length bytes found at distance. Distance 8192
// has a 13-bit field of 0, so only the form with the count in the low three
// bits may code it: with a count byte its two bytes would read as the end marker.
match best_form(uint32_t length, uint32_t distance) {
  match best;
  best.distance = distance;
  auto consider = [&](uint32_t count, int bits) {
    const int saving = static_cast<int>(count) * kLiteralBits - bits;
    if (saving > best.saving) {
      best.count = count;
      best.saving = saving;
    }
  };
  if (distance <= kShortWindow && length >= 2) consider(std::min(length, 5u), kShortBits);
  if (length >= 3) consider(std::min(length, 9u), kLongBits);
  if (length >= 10 && distance < kWindow) consider(std::min(length, kMaxCount), kLongCountBits);
  return best;
}

// Writes items with their control bits, each control byte placed before the
// data bytes of the items whose codes end in it.
struct block_writer {
  uint8_t* out;
  uint8_t* control = nullptr;
  unsigned used = 8;

  void bit(unsigned b) {
    if (used == 8) {
      control = out++;
      *control = 0;
      used = 0;
    }
    *control |= static_cast<uint8_t>(b << used++);
  }
  void byte(uint32_t b) { *out++ = static_cast<uint8_t>(b); }

  void literal(uint8_t b) {
    bit(1);
    byte(b);
  }
  void copy(const match& m) {
    if (m.distance <= kShortWindow && m.count <= 5) {
      const uint32_t code = m.count - 2;
      bit(0);
      bit(0);
      bit(code >> 1);
      bit(code & 1);
      byte(kShortWindow - m.distance);
      return;
    }
    const uint32_t field = (kWindow - m.distance) << 3;
    bit(0);
    bit(1);
    if (m.count <= 9) {
      const uint32_t word = field | (m.count - 2);
      byte(word);
      byte(word >> 8);
    } else {
      byte(field);
      byte(field >> 8);
      byte(m.count - 1);
    }
  }
  void end_marker() {
    bit(0);
    bit(1);
    byte(0);
    byte(0);
  }
};

// Hash chains over the window: head holds the latest position of each hash of
// three bytes, prev the position before it with the same hash; pairs holds the
// latest position of each hash of two bytes, for two-byte short copies.
// Positions are stored plus one, so that 0 means none.
struct match_finder {
  const uint8_t* src;
  uint32_t length;
  unsigned hash_bits;
  uint32_t* head;
  uint32_t* pairs;
  uint32_t* prev;

  uint32_t hash3(uint32_t pos) const {
    const uint32_t v = src[pos] | uint32_t{src[pos + 1]} << 8 | uint32_t{src[pos + 2]} << 16;
    return (v * 2654435761u) >> (32 - hash_bits);
  }
  uint32_t hash2(uint32_t pos) const {
    const uint32_t v = src[pos] | uint32_t{src[pos + 1]} << 8;
    return (v * 2654435761u) >> (32 - hash_bits);
  }

  // Must be called for every position in increasing order, after find for it.
  void insert(uint32_t pos) {
    if (pos + 3 <= length) {
      const uint32_t h = hash3(pos);
      prev[pos % kWindow] = head[h];
      head[h] = pos + 1;
    }
    if (pos + 2 <= length) pairs[hash2(pos)] = pos + 1;
  }

  uint32_t match_length(uint32_t pos, uint32_t candidate, uint32_t limit) const {
    uint32_t n = 0;
    while (n + 8 <= limit) {
      uint64_t a, b;
      std::memcpy(&a, src + pos + n, 8);
      std::memcpy(&b, src + candidate + n, 8);
      const uint64_t diff = a ^ b;
      if (diff != 0) {
        if constexpr (std::endian::native == std::endian::little) {
          return n + static_cast<uint32_t>(std::countr_zero(diff)) / 8;
        } else {
          return n + static_cast<uint32_t>(std::countl_zero(diff)) / 8;
        }
      }
      n += 8;
    }
    while (n < limit && src[pos + n] == src[candidate + n]) ++n;
    return n;
  }

  // The match at pos that saves the most bits; nearer candidates come first
  // and win ties. Positions before pos must have been inserted, pos not yet.
  match find(uint32_t pos) const {
    match best;
    const uint32_t limit = std::min(kMaxCount, length - pos);
    uint32_t best_length = 0;
    if (limit >= 3) {
      uint32_t entry = head[hash3(pos)];
      for (unsigned depth = 0; entry != 0 && depth < kChainDepth; ++depth) {
        const uint32_t candidate = entry - 1;
        const uint32_t distance = pos - candidate;
        if (distance > kWindow) break;
        // A farther candidate must be longer than the best to save more.
        if (src[candidate + best_length] == src[pos + best_length]) {
          const uint32_t n = match_length(pos, candidate, limit);
          if (n > best_length) {
            const match m = best_form(n, distance);
            if (m.saving > best.saving) {
              best = m;
              best_length = n;
              if (n >= kNiceLength || n == limit) break;
            }
          }
        }
        entry = prev[candidate % kWindow];
      }
    }
    if (best.count == 0 && limit >= 2) {
      const uint32_t entry = pairs[hash2(pos)];
      if (entry != 0 && pos - (entry - 1) <= kShortWindow) {
        const uint32_t candidate = entry - 1;
        const match m = best_form(match_length(pos, candidate, limit), pos - candidate);
        if (m.saving > 0) best = m;
      }
    }
    return best;
  }
};

}  // namespace

size_t enc_prs_bound(size_t length) {
  // Only matches that save bits are taken, so no block outgrows the one of
  // all literals: a bit and a byte each, the end marker's two bits and bytes.
  return length + (length + 2 + 7) / 8 + 2;
}

result_t enc_prs(const uint8_t* source, size_t length, uint8_t* destination, size_t capacity,
                 size_t* written) {
  if ((source == nullptr && length > 0) || destination == nullptr || written == nullptr)
    return RES_BAD_ARG;
  if (length > kMaxInput || capacity < enc_prs_bound(length)) return RES_BAD_ARG;

  const uint32_t n = static_cast<uint32_t>(length);
  const unsigned hash_bits = std::clamp(static_cast<unsigned>(std::bit_width(n)), 10u, 15u);
  const size_t table = size_t{1} << hash_bits;
  std::unique_ptr<uint32_t[]> memory(new (std::nothrow) uint32_t[2 * table + kWindow]);
  if (!memory) return RES_NO_MEMORY;
  std::fill_n(memory.get(), 2 * table, 0u);
  match_finder finder{source, n, hash_bits, memory.get(), memory.get() + table,
                            memory.get() + 2 * table};

  block_writer writer{destination};
  uint32_t pos = 0;
  uint32_t inserted = 0;  // positions below this one are in the chains
  while (pos < n) {
    match current = finder.find(pos);
    finder.insert(inserted++);
    if (current.count == 0) {
      writer.literal(source[pos++]);
      continue;
    }
    // Lazy evaluation: while the match one byte on saves more, code a literal.
    while (current.count < kNiceLength && pos + 1 < n) {
      const match next = finder.find(pos + 1);
      finder.insert(inserted++);
      if (next.saving <= current.saving) break;
      writer.literal(source[pos++]);
      current = next;
    }
    writer.copy(current);
    pos += current.count;
    while (inserted < pos) finder.insert(inserted++);
  }
  writer.end_marker();
  *written = static_cast<size_t>(writer.out - destination);
  return RES_OK;
}
