#include "disc/sectors/sector_check.h"

#include <cstring>

#include "common/byte_order.h"
#include "disc/sectors/cd_parity.h"

namespace {

using namespace cd_product_code;
constexpr int kQParity = kRows * kRow;
constexpr int kMostRounds = 8;  // P then Q, again while each round mends a byte

// Powers and logarithms of 2 in GF(2^8) with polynomial 0x11D.
struct gf_tables {
  uint8_t power[255]{};
  uint8_t log[256]{};
};
constexpr gf_tables make_gf() {
  gf_tables g;
  unsigned x = 1;
  for (int i = 0; i < 255; ++i) {
    g.power[i] = static_cast<uint8_t>(x);
    g.log[x] = static_cast<uint8_t>(i);
    x = (x << 1) ^ ((x & 0x80) != 0 ? 0x11D : 0);
  }
  return g;
}
constexpr gf_tables kGf = make_gf();

// One codeword of n bytes, byte i at v[at(i)]: the parity makes the sum of
// its bytes and the sum of byte i times 2^(n-1-i) zero. A single wrong byte
// makes the first sum its error e and the second e * 2^(n-1-i), which says
// where it is. True when it mended a byte.
template <typename At>
bool correct(uint8_t* v, int n, At at) {
  uint8_t s0 = 0, s1 = 0;
  for (int i = 0; i < n; ++i) {
    const uint8_t c = v[at(i)];
    s0 ^= c;
    s1 = static_cast<uint8_t>(c ^ (s1 == 0 ? 0 : kGf.power[(kGf.log[s1] + 1) % 255]));
  }
  // Clean, or more than one byte wrong.
  if (s0 == 0 || s1 == 0) return false;
  const int from_end = (kGf.log[s1] - kGf.log[s0] + 255) % 255;
  if (from_end >= n) return false;
  v[at(n - 1 - from_end)] ^= s0;
  return true;
}

// Runs the P and Q codewords over the covered bytes v, round after round
// while one mends a byte; the EDC then judges what came of it.
void correct_product(uint8_t* v) {
  for (int round = 0; round < kMostRounds; ++round) {
    bool mended = false;
    for (int c = 0; c < kPColumns; ++c)
      mended |= correct(v, kRows, [c](int i) { return i * kRow + c; });
    for (int d = 0; d < kQDiagonals; ++d)
      mended |= correct(v, kQLength + 2, [d](int k) {
        if (k >= kQLength) return kQParity + (k - kQLength) * kQDiagonals + d;
        return (d / 2 + k) % kRows * kRow + 2 * k + d % 2;
      });
    if (!mended) return;
  }
}

// Whether the EDC of the sector holds: mode 1's covers sync, header and data,
// form 1's subheader and data.
bool edc_holds(const uint8_t* sector, int mode) {
  if (mode == 1) return cd_edc(0, sector, 2064) == le32(sector + 2064);
  return cd_edc(0, sector + 16, 2056) == le32(sector + 2072);
}

}  // namespace

sector_verdict cd_check_edc(uint8_t* sector, int mode) {
  if (mode == 2 && (sector[18] & sector[22] & 0x20) != 0) return sector_verdict::unchecked;
  // The sync is the same on every sector; mode 1's EDC covers it.
  std::memcpy(sector, kCdSync, sizeof kCdSync);
  return edc_holds(sector, mode) ? sector_verdict::sound : sector_verdict::damaged;
}

sector_verdict cd_check_sector(uint8_t* sector, int mode) {
  const sector_verdict edc = cd_check_edc(sector, mode);
  if (edc != sector_verdict::damaged) return edc;
  // Mode 2 leaves its header out of the parity.
  uint8_t header[4];
  std::memcpy(header, sector + 12, sizeof header);
  if (mode == 2) std::memset(sector + 12, 0, sizeof header);
  correct_product(sector + sizeof kCdSync);
  if (mode == 2) std::memcpy(sector + 12, header, sizeof header);
  return edc_holds(sector, mode) ? sector_verdict::repaired : sector_verdict::damaged;
}
