// PRS compressor: hash-chain match finding over the whole 8192-byte window,
// longest matches coded in their cheapest form, lazy evaluation.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "prs/prs.h"

namespace {

constexpr size_t kMaxInput = size_t{1} << 30;
constexpr uint32_t kWindow = 8192;
constexpr uint32_t kShortWindow = 256;
constexpr uint32_t kMaxCount = 256;
constexpr size_t kPairs = 65536;
// The chain links cover two windows, so that a search may also start from a
// position up to a window behind the latest one inserted.
constexpr uint32_t kRing = 2 * kWindow;
// Recent searches of the lazy parse that the greedy parse can reuse.
constexpr uint32_t kMemo = 4096;
// Chain candidates examined per position (enough to cover the window on all
// but the most repetitive data), and the match length that is taken at once.
constexpr unsigned kChainDepth = 4096;
constexpr uint32_t kNiceLength = 256;

// Bits of each item: its code bits plus 8 per data byte.
constexpr int kLiteralBits = 1 + 8;
constexpr int kShortBits = 4 + 8;
constexpr int kLongBits = 2 + 16;
constexpr int kLongCountBits = 2 + 24;

struct match {
  uint32_t count = 0;  // 0: none
  uint32_t distance = 0;
};

struct coded {
  uint32_t count = 0;  // 0: none
  uint32_t distance = 0;
  int saving = 0;  // bits saved against literals for the same bytes
};

// The copy that saves the most bits within the longest match and the nearest
// short match, or none where no copy saves any.
coded cheapest(const match& longest, const match& near) {
  coded best;
  auto consider = [&](uint32_t count, uint32_t distance, int bits) {
    const int saving = static_cast<int>(count) * kLiteralBits - bits;
    if (saving > best.saving) best = coded{count, distance, saving};
  };
  // Distance 8192 has a 13-bit field of 0, so only the form with the count in
  // the low three bits may code it: with a count byte its two bytes would
  // read as the end marker.
  const uint32_t d = longest.distance;
  if (longest.count >= 3) {
    if (d <= kShortWindow) consider(std::min(longest.count, 5u), d, kShortBits);
    consider(std::min(longest.count, 9u), d, kLongBits);
    if (longest.count >= 10 && d < kWindow) consider(longest.count, d, kLongCountBits);
  }
  if (near.count >= 2) consider(near.count, near.distance, kShortBits);
  return best;
}

struct memo_entry {
  uint32_t tag;  // position plus one, 0 for none
  coded best;
};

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
  void copy(uint32_t count, uint32_t distance) {
    if (distance <= kShortWindow && count <= 5) {
      const uint32_t code = count - 2;
      bit(0);
      bit(0);
      bit(code >> 1);
      bit(code & 1);
      byte(kShortWindow - distance);
      return;
    }
    const uint32_t field = (kWindow - distance) << 3;
    bit(0);
    bit(1);
    if (count <= 9) {
      const uint32_t word = field | (count - 2);
      byte(word);
      byte(word >> 8);
    } else {
      byte(field);
      byte(field >> 8);
      byte(count - 1);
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
// three bytes, prev the position before it with the same hash (both stored
// plus one, so that 0 means none). pairs holds the low 16 bits of the latest
// position of each two-byte value, for two-byte short copies; a stale or
// unset entry is caught by comparing the bytes.
struct match_finder {
  const uint8_t* src;
  uint32_t length;
  unsigned hash_bits;
  uint32_t* head;
  uint16_t* pairs;
  uint32_t* prev;

  uint32_t hash3(uint32_t pos) const {
    const uint32_t v = src[pos] | uint32_t{src[pos + 1]} << 8 | uint32_t{src[pos + 2]} << 16;
    return (v * 2654435761u) >> (32 - hash_bits);
  }
  uint32_t pair(uint32_t pos) const { return src[pos] | uint32_t{src[pos + 1]} << 8; }

  // Must be called for every position in increasing order, after find for it.
  void insert(uint32_t pos) {
    if (pos + 3 <= length) {
      const uint32_t h = hash3(pos);
      prev[pos % kRing] = head[h];
      head[h] = pos + 1;
    }
    if (pos + 2 <= length) pairs[pair(pos)] = static_cast<uint16_t>(pos);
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

  // The longest match at pos (the nearest of equal ones), its length in
  // count, if it is longer than floor (at least 2) bytes. Positions before
  // pos must have been inserted; those inserted from pos on (at most a window
  // of them) are passed over.
  match find(uint32_t pos, uint32_t floor) const {
    const uint32_t limit = std::min(kMaxCount, length - pos);
    if (limit <= floor) return match{};
    match best{floor, 0};
    uint32_t entry = head[hash3(pos)];
    while (entry > pos) entry = prev[(entry - 1) % kRing];
    for (unsigned depth = 0; entry != 0 && depth < kChainDepth; ++depth) {
      const uint32_t candidate = entry - 1;
      const uint32_t distance = pos - candidate;
      if (distance > kWindow) break;
      // Only a candidate that is longer than the best is of use.
      if (src[candidate + best.count] == src[pos + best.count]) {
        const uint32_t n = match_length(pos, candidate, limit);
        if (n > best.count) {
          best = match{n, distance};
          if (n == limit) break;
        }
      }
      entry = prev[candidate % kRing];
    }
    return best.distance != 0 ? best : match{};
  }

  // The nearest match of 2 to 5 bytes within reach of a short copy, from a
  // pairs table that holds the positions before pos.
  match find_near(const uint16_t* table, uint32_t pos) const {
    match near;
    if (length - pos < 2) return near;
    const uint32_t distance = (pos - table[pair(pos)]) & 0xFFFF;
    if (distance == 0 || distance > kShortWindow || distance > pos) return near;
    const uint32_t count = match_length(pos, pos - distance, std::min(5u, length - pos));
    if (count >= 2) near = match{count, distance};
    return near;
  }
};

// A block being written by one parse, and the position it has reached.
struct parse_state {
  block_writer writer;
  uint32_t pos = 0;
};

// Codes the whole input twice at once, each time taking at each position the
// longest match in its cheapest form, or a literal where no copy saves bits.
// The lazy parse puts a match off by a literal while the match one byte on
// saves more; the greedy parse never does. The lazy parse inserts every
// position into the chains; the greedy one follows at most a window behind,
// reusing the lazy parse's searches where they coincide (mostly they do).
void parse_both(match_finder& finder, uint16_t* greedy_pairs, memo_entry* memo, parse_state& lazy,
                parse_state& greedy) {
  const uint8_t* source = finder.src;
  const uint32_t n = finder.length;
  uint32_t inserted = 0;         // positions below this one are in the chains
  uint32_t greedy_inserted = 0;  // and those below this one in greedy_pairs

  // A copy shorter than floor + 1 bytes cannot save more than one that the
  // caller holds, so the search may skip it.
  auto lazy_best = [&](uint32_t at, uint32_t floor) {
    const match m = finder.find(at, floor);
    const match near =
        m.count != 0 && m.distance <= kShortWindow ? match{} : finder.find_near(finder.pairs, at);
    finder.insert(inserted++);
    const coded c = cheapest(m, near);
    if (floor == 2) memo[at % kMemo] = memo_entry{at + 1, c};
    return c;
  };
  auto greedy_best = [&](uint32_t at) {
    if (memo[at % kMemo].tag == at + 1) return memo[at % kMemo].best;
    const match m = finder.find(at, 2);
    for (; greedy_inserted < at; ++greedy_inserted)
      if (greedy_inserted + 2 <= n)
        greedy_pairs[finder.pair(greedy_inserted)] = static_cast<uint16_t>(greedy_inserted);
    const match near =
        m.count != 0 && m.distance <= kShortWindow ? match{} : finder.find_near(greedy_pairs, at);
    return cheapest(m, near);
  };

  while (lazy.pos < n || greedy.pos < n) {
    if (greedy.pos < n && (greedy.pos < inserted || lazy.pos >= n)) {
      const coded c = greedy_best(greedy.pos);
      if (c.count == 0) {
        greedy.writer.literal(source[greedy.pos++]);
      } else {
        greedy.writer.copy(c.count, c.distance);
        greedy.pos += c.count;
      }
      continue;
    }
    uint32_t& pos = lazy.pos;
    coded current = lazy_best(pos, 2);
    if (current.count == 0) {
      lazy.writer.literal(source[pos++]);
      continue;
    }
    while (current.count < kNiceLength && pos + 1 < n) {
      const coded next = lazy_best(pos + 1, std::max(current.count, 3u) - 1);
      if (next.saving <= current.saving) break;
      lazy.writer.literal(source[pos++]);
      current = next;
    }
    lazy.writer.copy(current.count, current.distance);
    pos += current.count;
    while (inserted < pos) finder.insert(inserted++);
  }
  lazy.writer.end_marker();
  greedy.writer.end_marker();
}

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
  std::unique_ptr<uint32_t[]> chains(new (std::nothrow) uint32_t[table + kRing]);
  std::unique_ptr<uint16_t[]> pairs(new (std::nothrow) uint16_t[2 * kPairs]);
  std::unique_ptr<memo_entry[]> memo(new (std::nothrow) memo_entry[kMemo]);
  std::unique_ptr<uint8_t[]> other(new (std::nothrow) uint8_t[enc_prs_bound(length)]);
  if (!chains || !pairs || !memo || !other) return RES_NO_MEMORY;
  std::fill_n(chains.get(), table, 0u);
  std::fill_n(pairs.get(), 2 * kPairs, uint16_t{0});
  std::fill_n(memo.get(), kMemo, memo_entry{});
  match_finder finder{source, n, hash_bits, chains.get(), pairs.get(), chains.get() + table};

  // Lazy evaluation wins on most data but can lose a little where long
  // repeats chain into one another; the smaller block is kept.
  parse_state lazy{block_writer{destination}};
  parse_state greedy{block_writer{other.get()}};
  parse_both(finder, pairs.get() + kPairs, memo.get(), lazy, greedy);
  const size_t lazy_size = static_cast<size_t>(lazy.writer.out - destination);
  const size_t greedy_size = static_cast<size_t>(greedy.writer.out - other.get());
  if (greedy_size < lazy_size) std::memcpy(destination, other.get(), greedy_size);
  *written = std::min(lazy_size, greedy_size);
  return RES_OK;
}
