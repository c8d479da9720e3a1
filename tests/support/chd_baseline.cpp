#include "support/chd_baseline.h"

#include <cstring>

namespace {

constexpr int kCovered = 2236;  // bytes 12 to 2247: header, data, EDC and P parity

struct gf_tables {
  uint8_t mul2[256];
  uint8_t div3[256];  // the inverse of multiplying by 3
};

constexpr gf_tables make_tables() {
  gf_tables t{};
  for (int x = 0; x < 256; ++x)
    t.mul2[x] = static_cast<uint8_t>((x << 1 ^ ((x & 0x80) != 0 ? 0x11D : 0)) & 0xFF);
  for (int x = 0; x < 256; ++x) t.div3[x ^ t.mul2[x]] = static_cast<uint8_t>(x);
  return t;
}
constexpr gf_tables kGf = make_tables();

// One parity pair over count bytes of v from start on, step bytes apart,
// wrapping around the covered bytes: one chain, byte after byte.
void parity(const uint8_t* v, int start, int step, int count, uint8_t* first, uint8_t* second) {
  uint8_t a = 0, b = 0;
  for (int k = 0, i = start; k < count; ++k) {
    a = kGf.mul2[a ^ v[i]];
    b ^= v[i];
    i += step;
    if (i >= kCovered) i -= kCovered;
  }
  a = kGf.div3[kGf.mul2[a] ^ b];
  *first = a;
  *second = a ^ b;
}

}  // namespace

void baseline_restore_sector(uint8_t* sector) {
  static constexpr uint8_t kSync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  std::memcpy(sector, kSync, sizeof kSync);
  uint8_t header[4];
  std::memcpy(header, sector + 12, 4);
  const bool mode2 = sector[15] == 2;
  if (mode2) std::memset(sector + 12, 0, 4);
  const uint8_t* v = sector + 12;
  for (int c = 0; c < 86; ++c) parity(v, c, 86, 24, sector + 2076 + c, sector + 2076 + 86 + c);
  for (int d = 0; d < 52; ++d)
    parity(v, (d / 2) * 86 + d % 2, 88, 43, sector + 2248 + d, sector + 2248 + 52 + d);
  if (mode2) std::memcpy(sector + 12, header, 4);
}

uint16_t baseline_crc16(const uint8_t* data, size_t length) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < length; ++i) {
    crc ^= static_cast<uint16_t>(data[i] << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<uint16_t>((crc & 0x8000) != 0 ? crc << 1 ^ 0x1021 : crc << 1);
  }
  return crc;
}
