// Images cut short, as an interrupted copy leaves them: the data file of every
// kind the tests write, cut at 10, 50, 90 and 99.9 % and one byte short, and
// an ECM file with a broken record header. Each is read as far as it goes or
// is unreadable with its reason: never taken for no disc, and no game file
// for a missing one (-201 in the dialogue) where it is unreadable (-601).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "disc/source/disc_source.h"
#include "support/image_fixture.h"
#include "support/image_writers.h"
#include "texts/reasons.h"
#if !defined(_WIN32) && defined(TESK_CHD)
#include "support/chd_writer.h"
#endif

using namespace disc_builder;
using namespace image_test;
using image_writers::variant;
using testing_support::read_file;
using testing_support::write_file;
namespace fs = std::filesystem;

namespace {

struct game_file_of_disc {
  const char* name;
  size_t size;
  uint32_t seed;
};

// The volume descriptor within the first tenth of every kind's data file;
// the first file just after the root, the last at the end.
constexpr game_file_of_disc kFiles[] = {
    {"FIRST.DAT", 3000, 1}, {"MIDDLE.DAT", 160 * kSector, 2}, {"LAST.DAT", 3000, 3}};
constexpr uint64_t kDamagedSector = 100;  // in MIDDLE.DAT

const bytes& cut_disc() {
  static const bytes iso = [] {
    std::vector<iso_file> files;
    for (const game_file_of_disc& f : kFiles)
      files.push_back({std::string(f.name) + ";1", pattern(f.size, f.seed)});
    return build_iso(files);
  }();
  return iso;
}

// One way of writing the disc.
struct source {
  std::string name;
  // Writes the disc into the folder; returns what the user gives and sets
  // *data to the file that holds its data track.
  std::function<fs::path(const fs::path& folder, fs::path* data)> write;
  // Whether a cut leaves the sectors before it readable (the track list or
  // the map is not at the end, nor the damage found on opening).
  bool reads_before_cut = true;
};

std::vector<source> sources() {
  std::vector<source> all;
  for (const variant& v : image_writers::kVariants) {
    const bool end_list =
        v.kind == image_writers::family::nrg || v.kind == image_writers::family::cdi;
    const bool reads = v.kind != image_writers::family::ecm &&
                       !(end_list && v.tracks == image_writers::audio::before);
    all.push_back({v.name,
                   [v](const fs::path& folder, fs::path* data) {
                     const fs::path given = image_writers::write_variant(v, cut_disc(), folder);
                     *data = v.kind == image_writers::family::ecm ? given
                             : v.file_per_track                   ? folder / "disc (Track 1).mdf"
                                                : image_writers::data_file(v, folder);
                     return given;
                   },
                   reads});
  }
  for (disc_format format : kAllFormats) {
    all.push_back({format_name(format), [format](const fs::path& folder, fs::path* data) {
                     const fs::path given = write_disc(format, cut_disc(), folder);
                     // The largest file holds the data track, but for the
                     // audio track's file of its own.
                     uintmax_t largest = 0;
                     for (const auto& entry : fs::directory_iterator(folder)) {
                       const std::string name = entry.path().filename().string();
                       if (name.find("Track 2") != std::string::npos) continue;
                       if (entry.file_size() > largest) {
                         largest = entry.file_size();
                         *data = entry.path();
                       }
                     }
                     return given;
                   }});
  }
#if !defined(_WIN32) && defined(TESK_CHD)
  for (bool map_first : {false, true}) {
    all.push_back({map_first ? "chd_map_first" : "chd",
                   [map_first](const fs::path& folder, fs::path* data) {
                     chd_writer::options o;
                     o.map_first = map_first;
                     *data = folder / "disc.chd";
                     write_file(*data,
                                chd_writer::write_chd(chd_writer::from_iso(cut_disc(), 1), o));
                     return *data;
                   },
                   false});
  }
#endif
  // Records of one sector each, so that a record's header lies where its sector does.
  all.push_back(
      {"ecm_one_record_a_sector",
       [](const fs::path& folder, fs::path* data) {
         *data = folder / "disc.bin.ecm";
         write_file(*data, image_writers::ecm_encode(image_writers::raw_sectors(cut_disc(), 1), 1));
         return *data;
       },
       false});
  return all;
}

struct cut_case {
  std::string name;
  source from;
  double kept = 1;                               // of the data file; 1: all but its last byte
  std::function<void(bytes&)> damage = nullptr;  // in place of the cut, when given
  reason_id beyond = reason_id::none;            // the reason of the game files past the damage
};
void PrintTo(const cut_case& c, std::ostream* os) { *os << c.name; }

std::vector<cut_case> cut_cases() {
  static const struct {
    const char* name;
    double kept;
  } kCuts[] = {{"cut_10", 0.10},
               {"cut_50", 0.50},
               {"cut_90", 0.90},
               {"cut_99_9", 0.999},
               {"one_byte_short", 1}};
  std::vector<cut_case> cases;
  for (const source& s : sources()) {
    for (const auto& cut : kCuts) cases.push_back({s.name + "_" + cut.name, s, cut.kept});
    if (s.name == "ecm_one_record_a_sector") {
      // The header of a record overwritten: the stream's own damage, past it.
      cases.push_back({"ecm_record_header_damaged", s, 1,
                       [](bytes& file) {
                         const size_t header = 4 + kDamagedSector * (1 + 2051);
                         std::fill(file.begin() + header, file.begin() + header + 5, 0xFF);
                       },
                       reason_id::ecm_damaged});
    }
  }
  return cases;
}

// Every kind written once; each case cuts a copy.
const fs::path& written(const source& s, fs::path* data) {
  static testing_support::temp_dir work;
  static std::map<std::string, std::pair<fs::path, fs::path>> done;
  auto found = done.find(s.name);
  if (found == done.end()) {
    const fs::path folder = work / s.name;
    fs::create_directories(folder);
    fs::path data_file;
    const fs::path given = s.write(folder, &data_file);
    found = done.emplace(s.name, std::make_pair(given, data_file)).first;
  }
  *data = found->second.second;
  return found->second.first;
}

class ImageCutTest : public ImageTest, public ::testing::WithParamInterface<cut_case> {};

TEST_P(ImageCutTest, ReadsWhatIsThereOrIsUnreadable) {
  const cut_case& c = GetParam();
  fs::path data;
  const fs::path& original = written(c.from, &data);
  for (const auto& entry : fs::directory_iterator(original.parent_path()))
    fs::copy_file(entry.path(), dir_ / entry.path().filename().string());
  const fs::path given = dir_ / original.filename().string();
  const fs::path cut = dir_ / data.filename().string();
  bytes file = read_file(cut);
  if (c.damage)
    c.damage(file);
  else
    file.resize(c.kept < 1 ? static_cast<size_t>(file.size() * c.kept) : file.size() - 1);
  write_file(cut, file);

  std::unique_ptr<disc_source> disc;
  reason why;
  const source_outcome opened = open_source(given, &disc, &why);
  ASSERT_NE(opened, source_outcome::not_disc) << reason_text(why);
  if (opened == source_outcome::unreadable) {
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(c.beyond, reason_id::none) << reason_text(why);
  }
  use_disc(given);
  bool past_damage = false;
  for (const game_file_of_disc& f : kFiles) {
    SCOPED_TRACE(f.name);
    // In the dialogue: read whole, or a read failure; never "not found".
    const result_t r = read(f.name, 0, static_cast<int32_t>(f.size), 0);
    const bytes want = pattern(f.size, f.seed);
    const bool intact = r == 0 && std::equal(want.begin(), want.end(), buffer_.begin());
    EXPECT_TRUE(intact || r == -601) << r;
    const bool first = &f == &kFiles[0];
    if (first && c.from.reads_before_cut && c.kept >= 0.9) {
      EXPECT_TRUE(intact);
    }
    if (disc == nullptr) continue;
    // The reason the source gives: of the lookup, else of the read.
    game_file_lookup lookup = find_game_file(disc.get(), f.name);
    EXPECT_NE(lookup.outcome, lookup_outcome::absent);
    reason failed = lookup.why;
    if (lookup.outcome == lookup_outcome::found) {
      bytes got(f.size);
      size_t count = 0;
      if (!lookup.file->read_at(0, got.data(), got.size(), &count)) failed = lookup.file->why();
    }
    EXPECT_EQ(intact, failed.empty()) << reason_text(failed);
    past_damage = past_damage || !intact;
    if (c.beyond != reason_id::none) {
      EXPECT_EQ(intact, !past_damage);
      if (!intact) {
        EXPECT_EQ(reason_name(failed.id), reason_name(c.beyond)) << reason_text(failed);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Images, ImageCutTest, ::testing::ValuesIn(cut_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
