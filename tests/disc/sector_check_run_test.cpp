// Raw images with one sector of a game file damaged, through the built tool:
// one byte is mended by the sector's parity (the pictures exact, the repair
// told), many bytes are damage named by the sector, and a form 2 sector is
// read as it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/disc_builder.h"
#include "support/image_writers.h"
#include "support/run.h"
#ifdef TESK_CHD
#include "support/chd_writer.h"
#endif

namespace {

using disc_builder::bytes;
using image_writers::family;
using image_writers::variant;
using testing_support::read_file;
using testing_support::temp_dir;
using testing_support::write_file;
namespace fs = std::filesystem;

#ifdef TESK_SAMPLE_DISC_EXE

// The damaged file and, within it, the sector: the picture RESULT2 alone reads it.
constexpr const char* kFile = "RESULT2.SCB";
constexpr const char* kPicture = "RESULT2.BMP";
constexpr size_t kFileSector = 20;

enum class damage { one_byte, many_bytes, form_2 };

// Where a stored sector of this stride begins within its raw 2352 bytes.
size_t stored_from(uint32_t stride) { return stride == 2336 ? 16 : 0; }

// Changes the raw sector (as offsets into its 2352 bytes) the way d says.
// Form 2 changes a byte past the user data: the data read stays exact.
void put_damage(uint8_t* stored, uint32_t stride, damage d) {
  uint8_t* raw = stored - stored_from(stride);
  switch (d) {
    case damage::one_byte:
      raw[1024] ^= 0x01;
      break;
    case damage::many_bytes:
      // Ten rows of the product code: beyond its P and Q parity.
      for (size_t at = 12 + 86 * 10; at < 12 + 86 * 20; ++at) raw[at] ^= 0x5A;
      break;
    case damage::form_2:
      raw[18] |= 0x20;
      raw[22] |= 0x20;
      raw[2100] ^= 0xFF;
      break;
  }
}

// The logical sector of the iso that holds the file's first bytes.
size_t first_sector(const bytes& iso, const bytes& file) {
  for (size_t at = 0; at + 2048 <= iso.size(); at += 2048)
    if (std::equal(file.begin(), file.begin() + 2048, iso.begin() + at)) return at / 2048;
  throw std::runtime_error("file not in the image");
}

// Damages, in the image file at path, the stored sector whose user data is
// block: found by its data, which lies data_at bytes into the stored sector.
void damage_stored(const fs::path& path, const uint8_t* block, uint32_t stride, int mode,
                   damage d) {
  bytes image = read_file(path);
  const size_t data_at = 16 + (mode == 2 ? 8 : 0) - stored_from(stride);
  const auto found = std::search(image.begin(), image.end(), block, block + 2048);
  ASSERT_NE(found, image.end());
  put_damage(&*found - data_at, stride, d);
  write_file(path, image);
}

enum class store { variant, ecm, chd };

struct store_case {
  const char* name;
  store kind;
  variant v;  // how the sectors are stored (ECM: the BIN it encodes)
};
inline void PrintTo(const store_case& c, std::ostream* os) { *os << c.name; }

const store_case kStores[] = {
    {"bin_mode1", store::variant, {"bin_mode1", family::loose, 1, 2352}},
    {"bin_mode2", store::variant, {"bin_mode2", family::loose, 2, 2352}},
    {"ccd_mode1", store::variant, {"ccd_mode1", family::ccd, 1, 2352}},
    {"mds_2336", store::variant, {"mds_2336", family::mds, 2, 2336}},
    {"nrg_2448_mode2", store::variant, {"nrg_2448", family::nrg, 2, 2448, {}, 5}},
    {"ecm_mode1", store::ecm, {"bin", family::loose, 1, 2352}},
    {"chd_mode1_raw", store::chd, {}},
};

struct damage_case {
  const char* name;
  damage d;
};
const damage_case kDamages[] = {
    {"one_byte", damage::one_byte},
    {"many_bytes", damage::many_bytes},
    {"form_2", damage::form_2},
};

#ifdef TESK_CHD
// The iso as a one-track MODE1_RAW CHD file with the sector at lba damaged.
fs::path write_raw_chd(const bytes& iso, size_t lba, damage d, const fs::path& folder) {
  bytes raw = image_writers::raw_sectors(iso, 1);
  put_damage(raw.data() + lba * 2352, 2352, d);
  const fs::path path = folder / "disc.chd";
  write_file(path, chd_writer::write_chd(chd_writer::from_raw_mode1(raw, 4)));
  return path;
}
#endif

class SectorCheckRun : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    work_ = new temp_dir;
    fs::path disc;
    iso_ = new bytes(disc_builder::sample_iso(work_->path(), &disc));
    lba_ = first_sector(*iso_, read_file(disc / kFile)) + kFileSector;
    reference_ = new std::map<std::string, bytes>(run(disc, work_->path()).second);
    ASSERT_TRUE(reference_->count(kPicture) != 0);
  }
  static void TearDownTestSuite() {
    delete reference_;
    delete iso_;
    delete work_;
  }

  // Group 1 of the source into folder/out: the run and the pictures.
  static std::pair<testing_support::run_result, std::map<std::string, bytes>> run(
      const fs::path& source, const fs::path& folder) {
    fs::remove_all(folder / "out");
    auto r = testing_support::run_program(TESK_EXE, "", folder, {},
                                          {"-q", "-g", "1", "-o", "out", source.string()});
    std::map<std::string, bytes> files;
    if (fs::exists(folder / "out")) files = testing_support::files_in(folder / "out");
    return {r, files};
  }

  // The image of the sample iso stored as c, the sector at lba_ damaged by d.
  static fs::path write_damaged(const store_case& c, damage d, const fs::path& folder) {
    const int mode = c.kind == store::chd ? 1 : c.v.mode;
    // Form 2 is a mode 2 sector's.
    if (d == damage::form_2 && mode != 2) return {};
    const uint8_t* block = iso_->data() + lba_ * 2048;
    switch (c.kind) {
      case store::variant: {
        const fs::path image = image_writers::write_variant(c.v, *iso_, folder);
        damage_stored(image_writers::data_file(c.v, folder), block, c.v.stride, mode, d);
        return image;
      }
      case store::ecm: {
        const fs::path bin = image_writers::write_variant(c.v, *iso_, folder);
        damage_stored(bin, block, c.v.stride, mode, d);
        const fs::path image = folder / "disc.bin.ecm";
        write_file(image, image_writers::ecm_encode(read_file(bin)));
        fs::remove(bin);
        return image;
      }
      case store::chd:
#ifdef TESK_CHD
        return write_raw_chd(*iso_, lba_, d, folder);
#else
        return {};
#endif
    }
    return {};
  }

  static inline temp_dir* work_ = nullptr;
  static inline bytes* iso_ = nullptr;
  static inline size_t lba_ = 0;
  static inline std::map<std::string, bytes>* reference_ = nullptr;
};

class SectorCheckRunTest : public SectorCheckRun,
                           public ::testing::WithParamInterface<store_case> {};

TEST_P(SectorCheckRunTest, MendsOneByteAndNamesHeavierDamage) {
  for (const damage_case& dc : kDamages) {
    SCOPED_TRACE(dc.name);
    temp_dir folder;
    const fs::path image = write_damaged(GetParam(), dc.d, folder.path());
    if (image.empty()) continue;
    const auto [r, files] = run(image, folder.path());
    const std::string sector = "sector " + std::to_string(lba_);
    const std::string source = "tesk-extract: " + image.string() + ": ";
    switch (dc.d) {
      case damage::one_byte: {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, source + kFile + ": " + sector + " repaired by its ECC\n");
        EXPECT_TRUE(files == *reference_);
        // The report carries the repair as a note on the game file.
        const auto report = testing_support::run_program(
            TESK_EXE, "", folder.path(), {},
            {"-q", "-g", "1", "-o", "out", "--report=-", image.string()});
        EXPECT_NE(report.out.find(std::string("\"notes\":[{\"game_file\":\"") + kFile +
                                  "\",\"reason\":{\"id\":\"sector_repaired\",\"text\":\"" + sector +
                                  " repaired by its ECC\"}}]"),
                  std::string::npos)
            << report.out;
        break;
      }
      case damage::many_bytes: {
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(std::string(kFile) + ": " + sector + " fails its EDC check"),
                  std::string::npos)
            << r.err;
        // Every other picture is written as ever; the damaged one not at all.
        std::map<std::string, bytes> others = *reference_;
        others.erase(kPicture);
        EXPECT_TRUE(files == others);
        break;
      }
      case damage::form_2:
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(files == *reference_);
        break;
    }
  }
}

// The volume descriptor's sector is read on opening, before any game file:
// its repair is told with the source alone, and damage beyond repair makes
// the image damaged, never "not a disc".
TEST_F(SectorCheckRun, VolumeDescriptorToldWithTheSource) {
  for (const damage_case& dc : kDamages) {
    if (dc.d == damage::form_2) continue;
    SCOPED_TRACE(dc.name);
    temp_dir folder;
    bytes raw = image_writers::raw_sectors(*iso_, 1);
    put_damage(raw.data() + 16 * 2352, 2352, dc.d);
    const fs::path image = folder.path() / "disc.bin";
    write_file(image, raw);
    const auto [r, files] = run(image, folder.path());
    const std::string source = "tesk-extract: " + image.string() + ": ";
    if (dc.d == damage::one_byte) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, source + "sector 16 repaired by its ECC\n");
      EXPECT_TRUE(files == *reference_);
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, source + "sector 16 fails its EDC check\n");
      EXPECT_TRUE(files.empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, SectorCheckRunTest, ::testing::ValuesIn(kStores),
                         [](const auto& info) { return std::string(info.param.name); });

#endif

}  // namespace
