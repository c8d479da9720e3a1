#include "disc/sectors/cd_parity.h"

#include <array>
#include <cstring>

namespace {

using namespace cd_product_code;
// Where the P and Q parity bytes begin.
constexpr int kP = 2076;
constexpr int kQ = 2248;

// Doubling in GF(2^8) with polynomial 0x11D, and dividing by 3 there.
constexpr uint8_t mul2(uint8_t x) {
  return static_cast<uint8_t>(x << 1 ^ ((x & 0x80) != 0 ? 0x1D : 0));
}
constexpr std::array<uint8_t, 256> make_div3() {
  std::array<uint8_t, 256> t{};
  for (int x = 0; x < 256; ++x)
    t[static_cast<uint8_t>(x ^ mul2(static_cast<uint8_t>(x)))] = static_cast<uint8_t>(x);
  return t;
}
constexpr std::array<uint8_t, 256> kDiv3 = make_div3();

// One step of n parity chains side by side: each chain's byte x enters
// a (which is then multiplied by 2) and b. Written without tables so that
// the compiler can run it across the whole row at once.
inline void step(uint8_t* a, uint8_t* b, const uint8_t* x, int n) {
  for (int i = 0; i < n; ++i) {
    const uint8_t s = static_cast<uint8_t>(a[i] ^ x[i]);
    a[i] = static_cast<uint8_t>(s << 1 ^ (0x1D & -(s >> 7)));
    b[i] ^= x[i];
  }
}

// The parity pairs of n chains: first[i], then second[i] n bytes further.
inline void finish(const uint8_t* a, const uint8_t* b, int n, uint8_t* out) {
  for (int i = 0; i < n; ++i) {
    const uint8_t first = kDiv3[mul2(a[i]) ^ b[i]];
    out[i] = first;
    out[n + i] = static_cast<uint8_t>(first ^ b[i]);
  }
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

// Running the EDC on over a number of zero bytes, a byte of the EDC at a
// time: the code is linear, so the EDC of two runs of bytes one after the
// other is the first's shifted over the second's length, plus the second's.
struct edc_shift {
  uint32_t t[4][256]{};
};

constexpr edc_shift make_shift(uint32_t bytes) {
  uint32_t bit[32] = {};
  for (int b = 0; b < 32; ++b) {
    uint32_t x = 1u << b;
    for (uint32_t k = 0; k < 8 * bytes; ++k) x = (x >> 1) ^ ((x & 1) != 0 ? 0xD8018001u : 0);
    bit[b] = x;
  }
  edc_shift e;
  for (int k = 0; k < 4; ++k)
    for (uint32_t v = 0; v < 256; ++v)
      for (int j = 0; j < 8; ++j)
        if ((v >> j & 1) != 0) e.t[k][v] ^= bit[8 * k + j];
  return e;
}

// A sector's worth of bytes runs as four lanes of 512 side by side, which
// the processor overlaps, then joined: each lane shifted over those after it.
constexpr size_t kLane = 512;
constexpr int kLanes = 4;
constexpr edc_shift kShift[kLanes - 1] = {make_shift(3 * kLane), make_shift(2 * kLane),
                                          make_shift(kLane)};

uint32_t shifted(const edc_shift& s, uint32_t edc) {
  return s.t[0][edc & 0xFF] ^ s.t[1][edc >> 8 & 0xFF] ^ s.t[2][edc >> 16 & 0xFF] ^
         s.t[3][edc >> 24];
}

// Eight bytes more of the EDC.
inline uint32_t edc_step(uint32_t edc, const uint8_t* data) {
  const auto& t = kEdc.t;
  const uint32_t lo = edc ^ (uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
                             uint32_t{data[3]} << 24);
  return t[7][lo & 0xFF] ^ t[6][lo >> 8 & 0xFF] ^ t[5][lo >> 16 & 0xFF] ^ t[4][lo >> 24] ^
         t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^ t[0][data[7]];
}

void put_le32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

void cd_restore_parity(uint8_t* sector) {
  std::memcpy(sector, kCdSync, sizeof kCdSync);
  // Mode 2 sectors leave their header out of the parity.
  uint8_t header[4];
  std::memcpy(header, sector + 12, 4);
  const bool mode2 = sector[15] == 2;
  if (mode2) std::memset(sector + 12, 0, 4);
  const uint8_t* v = sector + 12;

  // P: the 86 columns, a row at a time.
  uint8_t a[kPColumns] = {}, b[kPColumns] = {};
  for (int r = 0; r < kPRows; ++r) step(a, b, v + r * kRow, kPColumns);
  finish(a, b, kPColumns, sector + kP);

  // Q covers P as well: it is computed after P is in place. Diagonal d
  // takes, at its step k, the byte in column 2k + d % 2 of row
  // (d / 2 + k) % 26; a step of all 52 gathers two bytes from every row.
  uint8_t qa[kQDiagonals] = {}, qb[kQDiagonals] = {}, x[kQDiagonals];
  for (int k = 0; k < kQLength; ++k) {
    for (int m = 0; m < kRows; ++m) {
      int r = m + k % kRows;
      if (r >= kRows) r -= kRows;
      std::memcpy(x + 2 * m, v + r * kRow + 2 * k, 2);
    }
    step(qa, qb, x, kQDiagonals);
  }
  finish(qa, qb, kQDiagonals, sector + kQ);
  if (mode2) std::memcpy(sector + 12, header, 4);
}

uint32_t cd_edc(uint32_t edc, const uint8_t* data, size_t length) {
  while (length >= kLanes * kLane) {
    uint32_t lane[kLanes] = {edc, 0, 0, 0};
    for (size_t at = 0; at < kLane; at += 8)
      for (int l = 0; l < kLanes; ++l) lane[l] = edc_step(lane[l], data + l * kLane + at);
    edc = shifted(kShift[0], lane[0]) ^ shifted(kShift[1], lane[1]) ^ shifted(kShift[2], lane[2]) ^
          lane[3];
    data += kLanes * kLane;
    length -= kLanes * kLane;
  }
  for (; length >= 8; data += 8, length -= 8) edc = edc_step(edc, data);
  while (length-- > 0) edc = (edc >> 8) ^ kEdc.t[0][(edc ^ *data++) & 0xFF];
  return edc;
}

void cd_rebuild_sector(uint8_t* sector, cd_sector_form form) {
  std::memcpy(sector, kCdSync, sizeof kCdSync);
  switch (form) {
    case cd_sector_form::mode1:
      put_le32(sector + 2064, cd_edc(0, sector, 2064));
      std::memset(sector + 2068, 0, 8);
      break;
    case cd_sector_form::mode2_form1:
      put_le32(sector + 2072, cd_edc(0, sector + 16, 2056));
      break;
    case cd_sector_form::mode2_form2:
      put_le32(sector + 2348, cd_edc(0, sector + 16, 2332));
      return;
  }
  cd_restore_parity(sector);
}
