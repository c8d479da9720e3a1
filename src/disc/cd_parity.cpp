#include "disc/cd_parity.h"

#include <array>
#include <cstring>

namespace {

constexpr int kCovered = 2236;  // bytes 12 to 2247: header, data, EDC and P parity
constexpr int kP = 2076;
constexpr int kQ = 2248;

struct gf_tables {
  std::array<uint8_t, 256> mul2{};
  std::array<uint8_t, 256> div3{};  // the inverse of multiplying by 3
};

constexpr gf_tables make_tables() {
  gf_tables t;
  for (int x = 0; x < 256; ++x)
    t.mul2[x] = static_cast<uint8_t>((x << 1 ^ ((x & 0x80) != 0 ? 0x11D : 0)) & 0xFF);
  for (int x = 0; x < 256; ++x) t.div3[x ^ t.mul2[x]] = static_cast<uint8_t>(x);
  return t;
}
constexpr gf_tables kGf = make_tables();

// One parity pair over count bytes of v from start on, step bytes apart,
// wrapping around the covered bytes.
void parity(const uint8_t* v, int start, int step, int count, uint8_t* first, uint8_t* second) {
  uint8_t a = 0, b = 0;
  for (int k = 0, i = start; k < count; ++k) {
    const uint8_t x = v[i];
    i += step;
    if (i >= kCovered) i -= kCovered;
    a ^= x;
    b ^= x;
    a = kGf.mul2[a];
  }
  a = kGf.div3[kGf.mul2[a] ^ b];
  *first = a;
  *second = a ^ b;
}

// The EDC, eight bits at a time: the reflected polynomial 0xD8018001.
struct edc_tables {
  uint32_t t[8][256]{};
};

constexpr edc_tables make_edc() {
  edc_tables e;
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t x = i;
    for (int k = 0; k < 8; ++k) x = (x >> 1) ^ ((x & 1) != 0 ? 0xD8018001u : 0);
    e.t[0][i] = x;
  }
  // Slices for eight bytes per step.
  for (int s = 1; s < 8; ++s)
    for (uint32_t i = 0; i < 256; ++i)
      e.t[s][i] = (e.t[s - 1][i] >> 8) ^ e.t[0][e.t[s - 1][i] & 0xFF];
  return e;
}
constexpr edc_tables kEdc = make_edc();

void put_le32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

uint32_t cd_edc(uint32_t edc, const uint8_t* data, size_t length) {
  const auto& t = kEdc.t;
  while (length >= 8) {
    const uint32_t lo = edc ^ (uint32_t{data[0]} | uint32_t{data[1]} << 8 |
                               uint32_t{data[2]} << 16 | uint32_t{data[3]} << 24);
    edc = t[7][lo & 0xFF] ^ t[6][lo >> 8 & 0xFF] ^ t[5][lo >> 16 & 0xFF] ^ t[4][lo >> 24] ^
          t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^ t[0][data[7]];
    data += 8;
    length -= 8;
  }
  while (length-- > 0) edc = (edc >> 8) ^ t[0][(edc ^ *data++) & 0xFF];
  return edc;
}

void cd_rebuild_sector(uint8_t* sector) {
  std::memcpy(sector, kCdSync, sizeof kCdSync);
  if (sector[15] == 1) {
    put_le32(sector + 2064, cd_edc(0, sector, 2064));
    std::memset(sector + 2068, 0, 8);
  } else if ((sector[18] & 0x20) != 0) {
    put_le32(sector + 2348, cd_edc(0, sector + 16, 2332));
    return;
  } else {
    put_le32(sector + 2072, cd_edc(0, sector + 16, 2056));
  }
  cd_restore_parity(sector);
}

void cd_restore_parity(uint8_t* sector) {
  std::memcpy(sector, kCdSync, sizeof kCdSync);
  // Mode 2 sectors leave their header out of the parity.
  uint8_t header[4];
  std::memcpy(header, sector + 12, 4);
  const bool mode2 = sector[15] == 2;
  if (mode2) std::memset(sector + 12, 0, 4);
  const uint8_t* v = sector + 12;
  for (int c = 0; c < 86; ++c) parity(v, c, 86, 24, sector + kP + c, sector + kP + 86 + c);
  // Q covers P as well: it is computed after P is in place.
  for (int d = 0; d < 52; ++d)
    parity(v, (d / 2) * 86 + d % 2, 88, 43, sector + kQ + d, sector + kQ + 52 + d);
  if (mode2) std::memcpy(sector + 12, header, 4);
}
