/*
 * Turns the first 124 bytes of a file into a chd_header and computes the CRC-16 that the map and
 * hunk checks use. chd_read_header stores fields as it goes and checks them along the way, so the
 * result may be used only when it returns true. Later code leans on its checks: the hunk size is
 * nonzero, both sizes are whole frames, and the map offset lies inside the file.
 */
#include "disc/filters/chd/chd_header.h"

#include <array>
#include <cstring>

#include "common/byte_order.h"

namespace {

constexpr uint32_t kVersion = 5;

// Slicing tables: kCrc16[k][x] is the CRC change of byte x followed by k
// zero bytes, so that sixteen bytes take one step.
using crc16_tables = std::array<std::array<uint16_t, 256>, 16>;

constexpr crc16_tables make_crc16_tables() {
  crc16_tables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i << 8;
    // Only bit 15 decides each step; bits shifted above it stay in crc until the cast to 16 bits
    // drops them. Byte 1 gives 0x1021.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) != 0 ? crc << 1 ^ 0x1021 : crc << 1;
    t[0][i] = static_cast<uint16_t>(crc);
  }
  // Each further table pushes the previous entry through one more zero byte, which is why table 0
  // must be finished first.
  for (size_t k = 1; k < t.size(); ++k) {
    for (size_t i = 0; i < 256; ++i)
      t[k][i] = static_cast<uint16_t>(t[k - 1][i] << 8 ^ t[0][t[k - 1][i] >> 8]);
  }
  return t;
}
constexpr crc16_tables kCrc16 = make_crc16_tables();

}  // namespace

bool chd_has_tag(const uint8_t* head, size_t length) {
  return length >= sizeof kChdTag && std::memcmp(head, kChdTag, sizeof kChdTag) == 0;
}

bool chd_read_header(image_bytes& file, chd_header* header, reason* why) {
  uint8_t h[kChdHeaderSize];
  // Versions 1 to 4 have other headers: the version comes first.
  if (file.size() < 16 || !file.read(0, h, 16))
    return fail_with(why, reason_id::chd_header_cut_off);
  if (!chd_has_tag(h, 16)) return fail_with(why, reason_id::chd_not_chd);
  const uint32_t version = static_cast<uint32_t>(be_bytes(h + 12, 4));
  if (version != kVersion) return fail_with(why, {reason_id::chd_version_unsupported, version});
  if (be_bytes(h + 8, 4) != kChdHeaderSize) return fail_with(why, reason_id::chd_header_length);
  if (file.size() < kChdHeaderSize || !file.read(0, h, sizeof h))
    return fail_with(why, reason_id::chd_header_cut_off);

  for (int i = 0; i < 4; ++i)
    header->compressors[i] = static_cast<uint32_t>(be_bytes(h + 16 + 4 * i, 4));
  header->logical_bytes = be_bytes(h + 32, 8);
  header->map_offset = be_bytes(h + 40, 8);
  header->meta_offset = be_bytes(h + 48, 8);
  header->hunk_bytes = static_cast<uint32_t>(be_bytes(h + 56, 4));
  const uint32_t unit_bytes = static_cast<uint32_t>(be_bytes(h + 60, 4));
  const uint8_t* parent = h + 104;
  for (int i = 0; i < 20; ++i) {
    if (parent[i] != 0) return fail_with(why, reason_id::chd_needs_parent);
  }
  if (unit_bytes != kChdFrame) return fail_with(why, reason_id::chd_hard_disk);
  const uint32_t hunk = header->hunk_bytes;
  if (hunk == 0 || hunk % kChdFrame != 0 || hunk > kChdMaxHunk)
    return fail_with(why, reason_id::chd_hunk_size);
  const uint64_t logical = header->logical_bytes;
  if (logical == 0 || logical % kChdFrame != 0 || logical / kChdFrame > kChdMaxFrames)
    return fail_with(why, reason_id::chd_logical_size);
  // Rounds up so that a partly filled last hunk counts: 10 frames in hunks of 8 give 2. The limits
  // above keep the count at 450000 or less.
  header->hunk_count = static_cast<uint32_t>((logical + hunk - 1) / hunk);
  if (header->map_offset < kChdHeaderSize || header->map_offset >= file.size())
    return fail_with(why, reason_id::chd_map_outside);
  if (header->meta_offset != 0 &&
      (header->meta_offset < kChdHeaderSize || header->meta_offset >= file.size()))
    return fail_with(why, reason_id::chd_metadata_outside);
  return true;
}

void chd_tag_text(uint32_t tag, char text[5]) {
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>(tag >> (24 - 8 * i) & 0xFF);
    // Bytes from 0x80 up fail one of the two tests whether char is signed or not.
    text[i] = c >= 0x20 && c < 0x7F ? c : '?';
  }
  text[4] = '\0';
}

uint16_t chd_crc16(const uint8_t* data, size_t length) {
  uint32_t crc = 0xFFFF;
  for (; length >= 16; length -= 16, data += 16) {
    // The CRC is two bytes wide, so it mixes into data[0] and data[1] only. Each byte uses the
    // table for the number of bytes still behind it: 15 for data[0], none for data[15].
    crc = kCrc16[15][(crc >> 8 ^ data[0]) & 0xFF] ^ kCrc16[14][(crc ^ data[1]) & 0xFF] ^
          kCrc16[13][data[2]] ^ kCrc16[12][data[3]] ^ kCrc16[11][data[4]] ^ kCrc16[10][data[5]] ^
          kCrc16[9][data[6]] ^ kCrc16[8][data[7]] ^ kCrc16[7][data[8]] ^ kCrc16[6][data[9]] ^
          kCrc16[5][data[10]] ^ kCrc16[4][data[11]] ^ kCrc16[3][data[12]] ^ kCrc16[2][data[13]] ^
          kCrc16[1][data[14]] ^ kCrc16[0][data[15]];
  }
  for (; length > 0; --length, ++data)
    crc = (crc << 8 ^ kCrc16[0][(crc >> 8 ^ *data) & 0xFF]) & 0xFFFF;
  return static_cast<uint16_t>(crc);
}
