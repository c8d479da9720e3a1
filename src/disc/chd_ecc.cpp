#include "disc/chd_ecc.h"

#include <array>
#include <cstring>

namespace {

constexpr uint8_t kSync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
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

}  // namespace

void chd_restore_sector(uint8_t* sector) {
  std::memcpy(sector, kSync, sizeof kSync);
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
