// Reading ahead: a CHD image decodes the hunks of a stretch and keeps them
// (up to its memory) for the reads that come, so that they no longer read
// the file; damage is left for those reads to find and tell. A source
// finds a stretch of a game file by its name. The run learns the stretches
// its sources are read at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "disc/source/disc_source.h"
#include "program/learnt_reads.h"
#include "support/chd_writer.h"
#include "support/disc_builder.h"
#include "support/temp_files.h"
#ifdef TESK_CHD
#include "disc/filters/chd/chd_image.h"
#endif

namespace {

using disc_builder::bytes;
namespace fs = std::filesystem;

// The tests' CHD writer, like the file shortened under an open source, is
// POSIX only.
#if defined(TESK_CHD) && !defined(_WIN32)

// A file's bytes in memory that can be taken away, as if it were gone.
class fading_bytes final : public image_bytes {
public:
  explicit fading_bytes(bytes data, bool* gone) : data_(std::move(data)), gone_(gone) {}
  uint64_t size() const override { return data_.size(); }
  bool read(uint64_t position, void* out, size_t length) override {
    if (*gone_ || position > data_.size() || length > data_.size() - position) {
      why_ = reason_id::image_unreadable;
      return false;
    }
    std::memcpy(out, data_.data() + position, length);
    return true;
  }
  const reason& why() const override { return why_; }

private:
  bytes data_;
  bool* gone_;
  reason why_;
};

// 2048-byte sectors, each filled with its own number.
bytes numbered_sectors(size_t count) {
  bytes iso(count * 2048);
  for (size_t s = 0; s < count; ++s) std::fill_n(iso.begin() + s * 2048, 2048, s * 7 + 1);
  return iso;
}

std::unique_ptr<chd_image> open_image(const bytes& file, bool* gone) {
  std::unique_ptr<chd_image> image;
  reason why;
  EXPECT_EQ(open_chd(std::make_unique<fading_bytes>(file, gone), &image, &why),
            source_outcome::opened)
      << static_cast<int>(why.id);
  return image;
}

bool reads_sector(chd_image& image, size_t sector, const bytes& iso) {
  bytes got(2048);
  return image.read(sector * 2048, got.data(), got.size()) &&
         std::equal(got.begin(), got.end(), iso.begin() + sector * 2048);
}

// The hunks of the stretch are kept: its reads need the file no longer, the
// others still do.
TEST(ChdReadAhead, KeepsTheHunksOfTheStretch) {
  const bytes iso = numbered_sectors(64);
  const bytes file = chd_writer::write_chd(chd_writer::from_iso(iso, 4));
  bool gone = false;
  std::unique_ptr<chd_image> image = open_image(file, &gone);
  ASSERT_NE(image, nullptr);
  // Sectors 10 to 21: hunks 2 to 5.
  EXPECT_TRUE(image->read_ahead(10 * 2048 + 100, 12 * 2048 - 200));
  gone = true;
  for (size_t s = 8; s < 24; ++s) EXPECT_TRUE(reads_sector(*image, s, iso)) << s;
  EXPECT_FALSE(reads_sector(*image, 30, iso));
  EXPECT_FALSE(reads_sector(*image, 7, iso));
}

// A damaged hunk is not kept and why() is left as it was: the read that
// needs it fails as it would have without reading ahead.
TEST(ChdReadAhead, LeavesDamageToTheRead) {
  const bytes iso = numbered_sectors(64);
  chd_writer::options damaged;
  damaged.short_hunk = 3;
  const bytes file = chd_writer::write_chd(chd_writer::from_iso(iso, 4), damaged);
  bool gone = false;
  std::unique_ptr<chd_image> plain = open_image(file, &gone);
  std::unique_ptr<chd_image> ahead = open_image(file, &gone);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(ahead, nullptr);
  EXPECT_TRUE(ahead->read_ahead(0, 64 * 2048));
  EXPECT_TRUE(ahead->why().empty());
  EXPECT_TRUE(reads_sector(*ahead, 11, iso));
  EXPECT_FALSE(reads_sector(*plain, 12, iso));
  EXPECT_FALSE(reads_sector(*ahead, 12, iso));
  EXPECT_EQ(ahead->why().id, plain->why().id);
  EXPECT_EQ(ahead->why().id, reason_id::chd_hunk_damaged);
  EXPECT_EQ(ahead->why().number, 3u);
}

// What is kept is bounded: past it, read_ahead says so, and the hunks not
// kept are read from the file as they come.
TEST(ChdReadAhead, KeepsNoMoreThanItsMemory) {
  // Twelve hunks of 400 frames (near the largest hunk read, 1 MiB), more
  // than the memory holds.
  const bytes iso = numbered_sectors(12 * 400);
  const bytes file = chd_writer::write_chd(chd_writer::from_iso(iso, 400));
  bool gone = false;
  std::unique_ptr<chd_image> image = open_image(file, &gone);
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(image->read_ahead(0, iso.size()));
  gone = true;
  EXPECT_TRUE(reads_sector(*image, 0, iso));
  EXPECT_FALSE(reads_sector(*image, iso.size() / 2048 - 1, iso));
  gone = false;
  EXPECT_TRUE(reads_sector(*image, iso.size() / 2048 - 1, iso));
}

// A source reads ahead the stretches of the files named: once the image
// file is emptied (the source holds it open), their bytes are still read,
// and the rest no more.
TEST(SourceReadAhead, FindsTheStretchesByName) {
  const bytes first = disc_builder::pattern(40000, 1), second = disc_builder::pattern(30000, 2);
  const bytes iso = disc_builder::build_iso({{"FIRST.BIN;1", first}, {"SECOND.BIN;1", second}});
  testing_support::temp_dir dir;
  const fs::path path = dir / "disc.chd";
  testing_support::write_file(path, chd_writer::write_chd(chd_writer::from_iso(iso, 8)));
  std::unique_ptr<disc_source> source;
  ASSERT_EQ(open_source(path, &source), source_outcome::opened);
  const file_stretch stretches[] = {{"FIRST.BIN", 1000, 20000}, {"MISSING.BIN", 0, 10}};
  source->read_ahead(stretches);
  fs::resize_file(path, 0);
  const auto read = [&](const char* name, uint64_t offset, size_t length) {
    game_file_lookup lookup = source->find(name);
    if (lookup.file == nullptr) return bytes();
    bytes got(length);
    size_t count = 0;
    if (!lookup.file->read_at(offset, got.data(), length, &count)) return bytes();
    got.resize(count);
    return got;
  };
  EXPECT_EQ(read("FIRST.BIN", 1000, 20000), bytes(first.begin() + 1000, first.begin() + 21000));
  EXPECT_TRUE(read("SECOND.BIN", 0, 2048).empty());
  EXPECT_TRUE(read("FIRST.BIN", 30000, 2048).empty());
}

#endif

// Stretches read of one file join where they overlap or touch; others, and
// those of other files, stay apart, in the order first read.
TEST(LearntReads, JoinsTheStretchesOfAFile) {
  struct read {
    const char* name;
    uint64_t offset, length;
  };
  const struct {
    const char* name;
    std::vector<read> reads;
    std::vector<file_stretch> learnt;
  } cases[] = {
      {"overlapping", {{"A", 0, 100}, {"A", 50, 100}}, {{"A", 0, 150}}},
      {"touching", {{"A", 100, 50}, {"A", 0, 100}}, {{"A", 0, 150}}},
      {"within", {{"A", 0, 100}, {"A", 10, 20}}, {{"A", 0, 100}}},
      {"apart", {{"A", 0, 100}, {"A", 200, 10}}, {{"A", 0, 100}, {"A", 200, 10}}},
      {"other_file", {{"A", 0, 100}, {"B", 0, 100}}, {{"A", 0, 100}, {"B", 0, 100}}},
      {"nothing_read", {{"A", 0, 0}}, {}},
      {"to_the_end_of_offsets", {{"A", UINT64_MAX - 5, 100}}, {{"A", UINT64_MAX - 5, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    learnt_reads learnt;
    for (const read& r : c.reads) learnt.note(r.name, r.offset, r.length);
    ASSERT_EQ(learnt.stretches().size(), c.learnt.size());
    for (size_t i = 0; i < c.learnt.size(); ++i) {
      EXPECT_EQ(learnt.stretches()[i].name, c.learnt[i].name);
      EXPECT_EQ(learnt.stretches()[i].offset, c.learnt[i].offset);
      EXPECT_EQ(learnt.stretches()[i].length, c.learnt[i].length);
    }
  }
}

}  // namespace
