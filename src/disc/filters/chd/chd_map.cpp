/*
 * Builds one chd_hunk per hunk from either map form, chosen by whether the first compressor slot
 * is filled. The plain map is an array of 4-byte block numbers. The compressed one is a single bit
 * stream read in two passes: first the Huffman code and the types of all hunks, then the lengths,
 * CRCs and hunk numbers those types call for. The second pass also rebuilds 12-byte entries, whose
 * CRC is compared last. On failure the map may be partly filled and must not be used.
 */
#include "disc/filters/chd/chd_map.h"

#include "common/byte_order.h"
#include "disc/filters/chd/chd_bits.h"

namespace {

constexpr uint32_t kMapHeader = 16;
constexpr uint32_t kEntryBytes = 12;  // the rebuilt entries that the map CRC covers
constexpr int kSymbols = 16;
constexpr int kMaxCodeBits = 8;
constexpr uint64_t kMaxCodeBytes = 16;
constexpr uint64_t kMaxHunkBytes = 6;

// Entry types of the compressed map.
enum : uint8_t {
  kSlot3 = 3,
  kNone = 4,
  kSelf = 5,
  kParent = 6,
  kRleSmall = 7,
  kRleLarge = 8,
  kSelf0 = 9,
  kSelf1 = 10,
  kParentSelf = 11,
  kParentLast = 13,
};

// The code of the entry types: sixteen 4-bit lengths, a "1" escaping a
// single 1 or a run of one length.
bool read_code(chd_bit_reader& bits, chd_huffman<kMaxCodeBits>* code) {
  uint8_t length[kSymbols] = {};
  for (int i = 0; i < kSymbols;) {
    uint32_t v = static_cast<uint32_t>(bits.read(4));
    if (v != 1) {
      length[i++] = static_cast<uint8_t>(v);
      continue;
    }
    // After the escape, a second 1 stands for one length of 1; any other value is repeated by the
    // next four bits plus 3. So 1, 1 gives a single 1, and 1, 5, 2 gives five lengths of 5.
    v = static_cast<uint32_t>(bits.read(4));
    if (v == 1) {
      length[i++] = 1;
      continue;
    }
    const int run = static_cast<int>(bits.read(4)) + 3;
    if (i + run > kSymbols) return false;
    for (int k = 0; k < run; ++k) length[i++] = static_cast<uint8_t>(v);
  }
  return !bits.overrun() && code->assign(length, kSymbols);
}

void put_be(uint8_t* p, uint64_t value, int count) {
  for (int i = count - 1; i >= 0; --i, value >>= 8) p[i] = static_cast<uint8_t>(value);
}

bool read_uncompressed(image_bytes& file, const chd_header& header, std::vector<chd_hunk>* map,
                       reason* why) {
  const uint64_t size = uint64_t{header.hunk_count} * 4;
  // The subtraction cannot wrap, as chd_read_header refuses a map offset at or past the end of the
  // file.
  if (size > file.size() - header.map_offset) return fail_with(why, reason_id::chd_map_cut_off);
  std::vector<uint8_t> raw(static_cast<size_t>(size));
  if (!file.read(header.map_offset, raw.data(), raw.size()))
    return fail_with(why, reason_id::chd_map_unreadable);
  for (uint32_t h = 0; h < header.hunk_count; ++h) {
    const uint64_t block = be_bytes(&raw[size_t{h} * 4], 4);
    chd_hunk& hunk = (*map)[h];
    if (block == 0) continue;  // zero bytes
    hunk.store = chd_store::raw;
    hunk.length = header.hunk_bytes;
    // Block numbers count in whole hunks from the start of the file, not from the map.
    hunk.offset = block * header.hunk_bytes;
    if (hunk.offset > file.size() || hunk.length > file.size() - hunk.offset)
      return fail_with(why, reason_id::chd_hunk_past_end);
  }
  return true;
}

bool read_compressed(image_bytes& file, const chd_header& header, std::vector<chd_hunk>* map,
                     reason* why) {
  uint8_t head[kMapHeader];
  if (kMapHeader > file.size() - header.map_offset ||
      !file.read(header.map_offset, head, kMapHeader))
    return fail_with(why, reason_id::chd_map_cut_off);
  const uint64_t map_bytes = be_bytes(head, 4);
  const uint64_t first_offset = be_bytes(head + 4, 6);
  const uint16_t map_crc = static_cast<uint16_t>(be_bytes(head + 10, 2));
  const int length_bits = head[12], self_bits = head[13], parent_bits = head[14];
  if (map_bytes > file.size() - header.map_offset - kMapHeader)
    return fail_with(why, reason_id::chd_map_cut_off);
  // The code takes at most 16 bytes (sixteen lengths of 8 bits), each hunk at
  // most 6: an entry type of 8 bits and a length of 24 bits with its 16-bit
  // CRC, or a hunk number of 32 bits. A longer map is read no further.
  if (map_bytes > kMaxCodeBytes + uint64_t{header.hunk_count} * kMaxHunkBytes)
    return fail_with(why, reason(reason_id::chd_map_damaged).because(reason_id::chd_map_too_long));
  // These widths come from the file. A length must fit the 3 bytes it gets in the rebuilt entry,
  // and a wider one would also break the size bound above.
  if (length_bits > 24 || self_bits > 32 || parent_bits > 48)
    return fail_with(why, reason_id::chd_map_damaged);
  std::vector<uint8_t> stream(static_cast<size_t>(map_bytes));
  if (!file.read(header.map_offset + kMapHeader, stream.data(), stream.size()))
    return fail_with(why, reason_id::chd_map_unreadable);

  chd_bit_reader bits(stream.data(), stream.size());
  chd_huffman<kMaxCodeBits> code;
  if (!read_code(bits, &code)) return fail_with(why, reason_id::chd_map_damaged);
  const uint32_t count = header.hunk_count;
  std::vector<uint8_t> type(count);
  // A run before any plain type repeats type 0, the first codec slot.
  uint8_t last = 0;
  for (uint32_t h = 0, repeat = 0; h < count; ++h) {
    if (repeat > 0) {
      type[h] = last;
      --repeat;
      continue;
    }
    const int v = code.decode(bits);
    if (v < 0 || v > kParentLast) return fail_with(why, reason_id::chd_map_damaged);
    if (v == kRleSmall || v == kRleLarge) {
      type[h] = last;
      // The count is of hunks after this one, which takes the type as well. A small run with digit
      // 0 adds 2, so 3 hunks share the type; a large run with digits 1 and 2 adds 18 + 16 + 2 =
      // 36, so 37 do.
      int add = v == kRleSmall ? 2 : 18;
      const int high = code.decode(bits);
      if (high < 0) return fail_with(why, reason_id::chd_map_damaged);
      if (v == kRleSmall) {
        add += high;
      } else {
        const int low = code.decode(bits);
        if (low < 0) return fail_with(why, reason_id::chd_map_damaged);
        add += 16 * high + low;
      }
      repeat = static_cast<uint32_t>(add);
    } else {
      type[h] = last = static_cast<uint8_t>(v);
    }
  }

  std::vector<uint8_t> entries(size_t{count} * kEntryBytes);
  const uint64_t file_size = file.size();
  // Blocks lie back to back in hunk order, so their offsets are not stored: each is the sum of the
  // lengths before it. Copies leave the cursor where it is.
  uint64_t cursor = first_offset;
  uint64_t last_self = 0;
  for (uint32_t h = 0; h < count; ++h) {
    chd_hunk& hunk = (*map)[h];
    uint8_t t = type[h];
    uint64_t offset = cursor, length = 0, crc = 0;
    if (t <= kSlot3) {
      length = bits.read(length_bits);
      crc = bits.read(16);
      cursor += length;
    } else if (t == kNone) {
      length = header.hunk_bytes;
      crc = bits.read(16);
      cursor += length;
    } else if (t == kSelf) {
      offset = last_self = bits.read(self_bits);
    } else if (t == kSelf1 || t == kSelf0) {
      // The short forms carry no bits: kSelf0 names the same hunk as the last copy and kSelf1 the
      // one after it. After a copy of hunk 7, kSelf1 names hunk 8.
      if (t == kSelf1) ++last_self;
      t = kSelf;
      offset = last_self;
    } else {
      // kParent and its short forms; kParentSelf and the rest need no bits,
      // the others would: the map is refused at the first of any of them.
      return fail_with(why, reason_id::chd_needs_parent);
    }
    // The CRC covers entries in their expanded form, so a short copy is written as kSelf with its
    // hunk number in the offset field and zeros for length and CRC.
    uint8_t* e = &entries[size_t{h} * kEntryBytes];
    e[0] = t;
    put_be(e + 1, length, 3);
    put_be(e + 4, offset, 6);
    put_be(e + 10, crc, 2);
    if (bits.overrun()) return fail_with(why, reason_id::chd_map_damaged);

    if (t == kSelf) {
      // Only earlier hunks may be copied. They are already resolved, so a copy of a copy gets the
      // real block in one step and no cycle can form.
      if (offset >= h) return fail_with(why, reason_id::chd_map_damaged);
      hunk = (*map)[static_cast<size_t>(offset)];
      continue;
    }
    hunk.store = t == kNone ? chd_store::raw : chd_store::codec;
    // Types 0 to 3 are the slot numbers themselves.
    hunk.slot = t == kNone ? 0 : t;
    hunk.has_crc = true;
    hunk.crc = static_cast<uint16_t>(crc);
    hunk.length = static_cast<uint32_t>(length);
    hunk.offset = offset;
    // A block longer than a hunk would overrun the buffer of hunk_bytes that chd_read_hunk reads
    // it into.
    if (length == 0 || length > header.hunk_bytes)
      return fail_with(why, reason_id::chd_map_damaged);
    if (offset > file_size || length > file_size - offset)
      return fail_with(why, reason_id::chd_hunk_past_end);
    if (t <= kSlot3 && header.compressors[t] == 0)
      return fail_with(why, reason_id::chd_map_damaged);
  }
  if (chd_crc16(entries.data(), entries.size()) != map_crc)
    return fail_with(why, reason(reason_id::chd_map_damaged).because(reason_id::chd_hunk_crc));
  return true;
}

}  // namespace

bool chd_read_map(image_bytes& file, const chd_header& header, std::vector<chd_hunk>* map,
                  reason* why) {
  // Resetting every entry matters for the plain map, which skips block number 0 and relies on the
  // default store of zero.
  map->assign(header.hunk_count, chd_hunk{});
  return header.compressed() ? read_compressed(file, header, map, why)
                             : read_uncompressed(file, header, map, why);
}
