// Disc images opened from bytes in memory: each image that is one file
// opens as that file does and gives the same game files; what is read
// through files beside it (a descriptor, a cue sheet) finds none and is no
// disc; damage is the same damage.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disc/formats/image_open.h"
#include "disc/sectors/image_bytes.h"
#include "disc/source/image_file.h"
#include "support/disc_builder.h"
#include "support/image_writers.h"
#include "support/temp_files.h"
#include "texts/reasons.h"
// CHD files are written on POSIX only.
#if defined(TESK_CHD) && !defined(_WIN32)
#define TESK_CHD_WRITTEN 1
#include "support/chd_writer.h"
#endif

using namespace disc_builder;
using image_writers::family;
using image_writers::variant;
using testing_support::read_file;
using testing_support::temp_dir;
namespace fs = std::filesystem;

namespace {

const bytes kResult = pattern(5 * kSector + 300, 7);

const bytes& small_iso() {
  static const bytes iso = build_iso({{"RESULT.PRG;1", kResult}});
  return iso;
}

// What opening an image came to, with RESULT.PRG's bytes when it opened.
struct opened_image {
  source_outcome outcome;
  std::string why;
  bytes result;
};

opened_image take(source_outcome outcome, const reason& why, disc_image disc) {
  opened_image r{outcome, reason_text(why), {}};
  if (outcome != source_outcome::opened) return r;
  const std::unique_ptr<disc_source> source = image_source(std::move(disc));
  game_file_lookup lookup = find_game_file(source.get(), "RESULT.PRG");
  EXPECT_EQ(lookup.outcome, lookup_outcome::found);
  if (lookup.file == nullptr) return r;
  r.result.assign(kResult.size() + 10, 0);
  size_t got = 0;
  EXPECT_TRUE(lookup.file->read_at(0, r.result.data(), r.result.size(), &got));
  r.result.resize(got);
  return r;
}

opened_image open_file(const fs::path& path) {
  disc_image disc;
  reason why;
  const source_outcome outcome = open_disc(path, &disc, &why);
  return take(outcome, why, std::move(disc));
}

opened_image open_memory(bytes data) {
  disc_image disc;
  reason why;
  const source_outcome outcome = open_disc(memory_image_bytes(std::move(data)), &disc, &why);
  return take(outcome, why, std::move(disc));
}

// Every stored variant, given as the user gives it: a one-file image opens
// from memory as from its file; a descriptor alone is no disc there. A data
// file given alone is, in memory, loose sectors at best: it opens with the
// same files, or is no disc.
TEST(ImageInMemory, OpensAsItsFileDoes) {
  for (const variant& v : image_writers::kVariants) {
    SCOPED_TRACE(v.name);
    temp_dir dir;
    const fs::path given = image_writers::write_variant(v, small_iso(), dir.path());
    const opened_image from_file = open_file(given);
    ASSERT_EQ(from_file.outcome, source_outcome::opened) << from_file.why;
    ASSERT_TRUE(from_file.result == kResult);
    const opened_image from_memory = open_memory(read_file(given));
    const bool beside = v.kind == family::mds || v.kind == family::ccd;
    if (!beside) {
      EXPECT_EQ(from_memory.outcome, source_outcome::opened) << from_memory.why;
      EXPECT_TRUE(from_memory.result == kResult);
    } else if (!v.data_file) {
      EXPECT_EQ(from_memory.outcome, source_outcome::not_disc);
      EXPECT_EQ(from_memory.why, reason_text(reason_id::not_a_disc_image));
    } else if (from_memory.outcome == source_outcome::opened) {
      EXPECT_TRUE(from_memory.result == kResult);
    } else {
      EXPECT_EQ(from_memory.outcome, source_outcome::not_disc) << from_memory.why;
    }
  }
}

// Images whose outcome from memory is the file's, one for each path through
// the opener: plain, a filter's, cut short (whatever the file comes to, with
// its reason), no image; and a cue sheet, which from memory has no track
// file beside it.
TEST(ImageInMemory, OutcomesAndReasonsAreTheFiles) {
  const bytes iso = small_iso();
  const bytes raw = image_writers::raw_sectors(iso, 1);
  const bytes ecm = image_writers::ecm_encode(raw);
  const std::string sheet = "FILE \"track.bin\" BINARY\n TRACK 01 MODE1/2352\n INDEX 01 00:00:00\n";
  struct image_case {
    const char* name;
    bytes data;
    std::optional<source_outcome> from_memory;  // none: not opened
    bool as_file;                               // from the file too
  };
  std::vector<image_case> cases = {
      {"iso", iso, source_outcome::opened, true},
      {"raw", raw, source_outcome::opened, true},
      {"ecm", ecm, source_outcome::opened, true},
      {"ecm cut short", bytes(ecm.begin(), ecm.begin() + ecm.size() / 2), std::nullopt, true},
      {"iso without its volume", bytes(iso.begin(), iso.begin() + 16 * kSector),
       source_outcome::not_disc, true},
      {"empty", {}, source_outcome::not_disc, true},
      {"cue sheet", bytes(sheet.begin(), sheet.end()), source_outcome::not_disc, false},
  };
#ifdef TESK_CHD_WRITTEN
  const bytes chd = chd_writer::write_chd(chd_writer::from_iso(iso, 4));
  cases.push_back({"chd", chd, source_outcome::opened, true});
  cases.push_back(
      {"chd cut short", bytes(chd.begin(), chd.begin() + chd.size() / 2), std::nullopt, true});
#endif
  for (const image_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    testing_support::write_file(dir / "track.bin", raw);
    testing_support::write_file(dir / "given", c.data);
    const opened_image from_memory = open_memory(c.data);
    if (c.from_memory.has_value()) {
      EXPECT_EQ(from_memory.outcome, *c.from_memory) << from_memory.why;
    } else {
      EXPECT_NE(from_memory.outcome, source_outcome::opened);
    }
    if (c.from_memory == source_outcome::opened) {
      EXPECT_TRUE(from_memory.result == kResult);
    }
    const opened_image from_file = open_file(dir / "given");
    if (c.as_file) {
      EXPECT_EQ(from_file.outcome, from_memory.outcome);
      EXPECT_EQ(from_file.why, from_memory.why);
      EXPECT_TRUE(from_file.result == from_memory.result);
    } else {
      EXPECT_EQ(from_file.outcome, source_outcome::opened) << from_file.why;
      EXPECT_EQ(from_memory.why, reason_text(reason_id::not_a_disc_image));
    }
  }
}

// Bytes that could not be had (memory ran out making them) leave the image
// unreadable for want of memory.
TEST(ImageInMemory, NoBytesIsOutOfMemory) {
  disc_image disc;
  reason why;
  EXPECT_EQ(open_disc(std::unique_ptr<image_bytes>(), &disc, &why), source_outcome::unreadable);
  EXPECT_EQ(reason_text(why), reason_text(reason_id::out_of_memory));
}

}  // namespace
