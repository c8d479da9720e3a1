// Raw sectors checked by their own EDC and mended by their P and Q parity,
// on sectors made by the tests' own writer (whose codes are computed apart
// from the reader's).
#include "disc/sectors/sector_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "disc/sectors/cd_parity.h"
#include "disc/sectors/sectors.h"
#include "support/image_writers.h"

namespace {

using bytes = std::vector<uint8_t>;

// One raw sector of random data in mode 1 or mode 2 form 1.
bytes random_sector(std::mt19937& random, int mode) {
  bytes block(2048);
  for (auto& b : block) b = static_cast<uint8_t>(random());
  return image_writers::raw_sectors(block, mode, 1234);
}

struct damage_case {
  const char* name;
  std::vector<size_t> at;  // bytes of the sector turned over
  sector_verdict mode1, mode2;
};

std::vector<size_t> span(size_t from, size_t count) {
  std::vector<size_t> at(count);
  for (size_t i = 0; i < count; ++i) at[i] = from + i;
  return at;
}

constexpr sector_verdict kSound = sector_verdict::sound;
constexpr sector_verdict kRepaired = sector_verdict::repaired;
constexpr sector_verdict kDamaged = sector_verdict::damaged;

// Bytes 12 on are laid out in rows of 86: a P codeword runs down a column, a
// Q codeword along a diagonal. One byte anywhere under the EDC is mended; so
// is a row (one byte per column), and two bytes in a column, which Q mends;
// ten whole rows are beyond both. The sync is the same on every sector, and
// bytes outside the EDC (mode 1's zero bytes, the parity) leave the data
// sound, their parity unasked.
const damage_case kDamage[] = {
    {"none", {}, kSound, kSound},
    {"sync_byte", {3}, kSound, kSound},
    {"first_data_byte", {24}, kRepaired, kRepaired},
    {"one_data_byte", {1000}, kRepaired, kRepaired},
    {"mode1_edc_byte", {2065}, kRepaired, kRepaired},
    {"mode2_edc_byte", {2073}, kSound, kRepaired},
    {"parity_byte", {2100}, kSound, kSound},
    {"a_row", span(200, 86), kRepaired, kRepaired},
    {"two_in_a_column", {100, 100 + 86 * 5}, kRepaired, kRepaired},
    {"ten_rows", span(12 + 86 * 10, 86 * 10), kDamaged, kDamaged},
};

TEST(SectorCheck, MendsWhatItsParityCanAndNamesTheRest) {
  std::mt19937 random(0xEDC);
  for (const damage_case& c : kDamage) {
    for (int mode : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
      const bytes good = random_sector(random, mode);
      bytes sector = good;
      for (size_t at : c.at) sector[at] ^= 0x5A;
      const sector_verdict want = mode == 1 ? c.mode1 : c.mode2;
      EXPECT_EQ(cd_check_sector(sector.data(), mode), want);
      // A mended sector comes back as it was.
      if (want == kRepaired) {
        EXPECT_TRUE(std::equal(sector.begin() + 12, sector.end(), good.begin() + 12));
      }
    }
  }
}

// A mode 1 header byte is under both codes; a mode 2 header is under neither.
TEST(SectorCheck, HeaderUnderTheCodesOfItsMode) {
  std::mt19937 random(0x4EAD);
  bytes mode1 = random_sector(random, 1);
  const bytes good1 = mode1;
  mode1[13] ^= 0x01;
  EXPECT_EQ(cd_check_sector(mode1.data(), 1), sector_verdict::repaired);
  EXPECT_EQ(mode1, good1);
  bytes mode2 = random_sector(random, 2);
  mode2[13] ^= 0x01;
  EXPECT_EQ(cd_check_sector(mode2.data(), 2), sector_verdict::sound);
}

// Form 2 carries no parity and an optional EDC: it is not checked, whatever
// it holds; a subheader whose copies disagree is taken for form 1.
TEST(SectorCheck, FormTwoIsNotChecked) {
  std::mt19937 random(0xF02);
  bytes sector = random_sector(random, 2);
  sector[18] |= 0x20;
  sector[22] |= 0x20;
  sector[500] ^= 0xFF;
  EXPECT_EQ(cd_check_sector(sector.data(), 2), sector_verdict::unchecked);
  bytes one_copy = random_sector(random, 2);
  const bytes good = one_copy;
  one_copy[18] |= 0x20;
  EXPECT_EQ(cd_check_sector(one_copy.data(), 2), sector_verdict::repaired);
  EXPECT_EQ(one_copy, good);
}

// The EDC against the writer's bit-by-bit one, over lengths on both sides
// of the sector's worth that the reader runs in lanes.
TEST(SectorCheck, EdcOfEveryLength) {
  std::mt19937 random(0x1A4E);
  bytes data(3 * 2048 + 40 + 3);  // the longest length, read from 3 bytes in
  for (auto& b : data) b = static_cast<uint8_t>(random());
  for (size_t length : {0, 1, 7, 8, 2047, 2048, 2049, 2056, 2064, 2332, 4096, 4103, 6184}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(cd_edc(0, data.data() + 3, length), image_writers::edc(data.data() + 3, length));
  }
  // Continued from an EDC: one run equals the same bytes in two.
  EXPECT_EQ(cd_edc(cd_edc(0, data.data(), 100), data.data() + 100, 3000),
            cd_edc(0, data.data(), 3100));
}

}  // namespace

// Bytes in memory whose code-making sectors are named, as an ECM stream's
// are where its records do not line up with the sector grid.
class scripted_bytes final : public image_bytes {
public:
  scripted_bytes(bytes data, std::vector<bool> made)
      : data_(std::move(data)), made_(std::move(made)) {}
  uint64_t size() const override { return data_.size(); }
  bool read(uint64_t position, void* out, size_t length) override {
    if (position > data_.size() || length > data_.size() - position) return false;
    std::memcpy(out, data_.data() + position, length);
    return true;
  }
  bool makes_codes(uint64_t position) override {
    const uint64_t sector = position / 2352;
    return sector < made_.size() && made_[sector];
  }
  const reason& why() const override { return why_; }

private:
  bytes data_;
  std::vector<bool> made_;
  reason why_;
};

// Whether a sector is checked is the sector's own affair: its bytes and its
// verdict are the same whichever sector a read begins at.
TEST(SectorCheck, ASectorReadsTheSameFromEveryRunStart) {
  struct made_case {
    const char* name;
    std::vector<bool> made;
  };
  const made_case cases[] = {
      {"damaged sector makes its codes", {false, true, false}},
      {"damaged sector is stored", {true, false, true}},
      {"none made", {false, false, false}},
  };
  std::mt19937 random(0x5EC7);
  bytes disc;
  for (int i = 0; i < 3; ++i) {
    const bytes s = random_sector(random, 1);
    disc.insert(disc.end(), s.begin(), s.end());
  }
  disc[2352 + 1000] ^= 0x5A;  // sector 1: one byte its parity mends
  for (const made_case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = [&](uint64_t offset, size_t length) {
      disc_sectors sectors(std::make_unique<scripted_bytes>(disc, c.made));
      sector_layout layout;
      layout.size = 2352;
      layout.data_offset = 16;
      sectors.set_layout(layout);
      bytes out(length);
      EXPECT_TRUE(sectors.read_data(0, offset, out.data(), length));
      return out;
    };
    const bytes whole = read(0, 3 * 2048);
    EXPECT_EQ(read(2048, 2 * 2048), bytes(whole.begin() + 2048, whole.end()));
    EXPECT_EQ(read(2048, 2048), bytes(whole.begin() + 2048, whole.begin() + 4096));
  }
}
