// The CHD reader's table-driven checks against their plain forms: the
// regenerated parity of raw sectors and the CRC-16 of hunks and maps.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "disc/filters/chd/chd_header.h"
#include "support/chd_baseline.h"
#ifdef TESK_CHD
#include "disc/sectors/cd_parity.h"
#endif

namespace {

using bytes = std::vector<uint8_t>;

bytes random_bytes(std::mt19937& random, size_t size) {
  bytes data(size);
  for (auto& b : data) b = static_cast<uint8_t>(random());
  return data;
}

#ifdef TESK_CHD
// Sectors of random data under mode 1 and mode 2 headers (whose header stays
// out of the parity), under headers of other modes, and with the extremes
// of every byte, each restored both ways from the same garbage in the parts
// that are regenerated.
TEST(ChdChecks, RestoredSectorsMatchThePlainChains) {
  std::mt19937 random(0x5EC7);
  const uint8_t kModes[] = {1, 2, 0, 0xFF};
  for (int n = 0; n < 4000; ++n) {
    bytes sector = random_bytes(random, 2352);
    sector[15] = kModes[n % 4];
    if (n < 8) std::fill(sector.begin() + 16, sector.end(), n % 2 == 0 ? 0x00 : 0xFF);
    bytes expected = sector;
    baseline_restore_sector(expected.data());
    cd_restore_parity(sector.data());
    ASSERT_EQ(sector, expected) << "sector " << n << ", mode byte " << int{sector[15]};
  }
}
#endif

// Every length up to a few steps of sixteen and hunk-sized ones, at every
// alignment of the data, against the bit-by-bit CRC.
TEST(ChdChecks, Crc16MatchesTheBitByBitForm) {
  std::mt19937 random(0xC16);
  const bytes data = random_bytes(random, 19 * 2448 + 64);
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 80; ++n) lengths.push_back(n);
  for (size_t n : {4096u, 8 * 2448u, 19 * 2448u}) lengths.push_back(n);
  for (size_t length : lengths) {
    for (size_t offset = 0; offset < 17; ++offset) {
      ASSERT_EQ(chd_crc16(data.data() + offset, length),
                baseline_crc16(data.data() + offset, length))
          << length << " bytes at " << offset;
    }
  }
  EXPECT_EQ(chd_crc16(reinterpret_cast<const uint8_t*>("123456789"), 9), 0x29B1);
}

}  // namespace
