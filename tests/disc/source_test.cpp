// Sources opened once, with what opening them came to, and lookups that tell
// found, absent and unreadable apart.
#include <gtest/gtest.h>

#include <functional>

#include "disc/source/disc_source.h"
#include "support/disc_builder.h"
#include "support/temp_files.h"
#include "texts/reasons.h"

using namespace disc_builder;
using testing_support::temp_dir;
using testing_support::write_file;
using testing_support::write_text;
namespace fs = std::filesystem;

namespace {

constexpr size_t kPvd = kPvdSector * kSector;

bytes small_iso() { return build_iso({{"RESULT.PRG;1", pattern(5000, 7)}}); }

// The outcome of opening source and looking name up there.
struct looked_up {
  source_outcome opened;
  std::string why;
  lookup_outcome outcome = lookup_outcome::absent;
  std::string damage;
};

looked_up open_and_find(const fs::path& path, const char* name) {
  looked_up r;
  std::unique_ptr<disc_source> source;
  reason why;
  r.opened = open_source(path, &source, &why);
  r.why = reason_text(why);
  EXPECT_EQ(source != nullptr, r.opened == source_outcome::opened);
  if (r.opened == source_outcome::opened) {
    game_file_lookup lookup = find_game_file(source.get(), name);
    r.outcome = lookup.outcome;
    r.damage = reason_text(lookup.why);
    EXPECT_EQ(lookup.file != nullptr, r.outcome == lookup_outcome::found);
  }
  return r;
}

struct source_case {
  const char* name;
  std::function<fs::path(const fs::path&)> make;  // writes the source into a folder
  source_outcome opened;
  lookup_outcome outcome;
  const char* text;  // a part of why (not opened) or of the damage (unreadable)
};

void PrintTo(const source_case& c, std::ostream* os) { *os << c.name; }

std::function<fs::path(const fs::path&)> iso_edited(std::function<void(bytes&)> edit) {
  return [edit](const fs::path& folder) {
    bytes iso = small_iso();
    edit(iso);
    write_file(folder / "disc.iso", iso);
    return folder / "disc.iso";
  };
}

std::function<fs::path(const fs::path&)> cue(const std::string& file) {
  return [file](const fs::path& folder) {
    fs::create_directory(folder / "sheets");
    write_file(folder / "disc.bin", wrap_raw(small_iso(), 1));
    write_text(folder / "sheets" / "disc.cue",
               "FILE \"" + file + "\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n");
    return folder / "sheets" / "disc.cue";
  };
}

const source_case kCases[] = {
    {"folder",
     [](const fs::path& folder) {
       write_file(folder / "RESULT.PRG", {1});
       return folder;
     },
     source_outcome::opened, lookup_outcome::found, ""},
    {"image", iso_edited([](bytes&) {}), source_outcome::opened, lookup_outcome::found, ""},
    {"nothing_there", [](const fs::path& folder) { return folder / "none"; },
     source_outcome::not_disc, lookup_outcome::absent, ""},
    {"no_disc_image",
     [](const fs::path& folder) {
       write_file(folder / "notes.txt", pattern(100000, 3));
       return folder / "notes.txt";
     },
     source_outcome::not_disc, lookup_outcome::absent, "not a disc image"},
    // A directory that the image does not hold is damage, not a missing file.
    {"root_past_the_end",
     iso_edited([](bytes& iso) { put_both_endian(iso, kPvd + 156 + 2, 0x00100000); }),
     source_outcome::opened, lookup_outcome::unreadable, "the image is cut off"},
    {"file_past_the_end", iso_edited([](bytes& iso) { iso.resize(iso.size() - kSector); }),
     source_outcome::opened, lookup_outcome::unreadable, "the image ends before the file does"},
    // A cue sheet whose track cannot be taken says which file and why.
    {"cue_track_missing", cue("gone.bin"), source_outcome::not_disc, lookup_outcome::absent,
     "the cue sheet's track file 'gone.bin' is missing"},
    {"cue_track_above_the_sheet", cue("../disc.bin"), source_outcome::not_disc,
     lookup_outcome::absent,
     "the cue sheet's track file '../disc.bin' is refused: it leads out of the sheet's folder"},
    {"cue_track_by_absolute_name", cue("/disc.bin"), source_outcome::not_disc,
     lookup_outcome::absent, "the cue sheet's track file '/disc.bin' is refused: an absolute name"},
};

class SourceTest : public ::testing::TestWithParam<source_case> {};

TEST_P(SourceTest, OpensAndLooksUp) {
  const source_case& c = GetParam();
  temp_dir work;
  const looked_up r = open_and_find(c.make(work.path()), "RESULT.PRG");
  EXPECT_EQ(r.opened, c.opened) << r.why;
  EXPECT_EQ(r.outcome, c.outcome) << r.damage;
  const std::string& text = c.opened != source_outcome::opened ? r.why : r.damage;
  EXPECT_NE(text.find(c.text), std::string::npos) << text;
  if (*c.text == '\0') {
    EXPECT_EQ(text, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, SourceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The image itself is the source, not its path: it is read once, and what
// becomes of the file afterwards does not change what the source holds.
TEST(SourceTest, OpenedImageIsTheOneRead) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows does not rename a file that is held open";
#endif
  temp_dir work;
  const fs::path image = work / "disc.iso";
  write_file(image, small_iso());
  std::unique_ptr<disc_source> source;
  ASSERT_EQ(open_source(image, &source), source_outcome::opened);
  fs::rename(image, work / "moved.iso");
  write_file(image, pattern(100000, 3));
  game_file_lookup lookup = find_game_file(source.get(), "RESULT.PRG");
  ASSERT_EQ(lookup.outcome, lookup_outcome::found);
  uint8_t head[16];
  size_t got = 0;
  EXPECT_TRUE(lookup.file->read_at(0, head, sizeof head, &got));
  EXPECT_EQ(got, sizeof head);
  EXPECT_TRUE(std::equal(head, head + sizeof head, pattern(5000, 7).begin()));
}

// A folder that can no longer be read is damage; one that lacks the file is not.
TEST(SourceTest, FolderThatCannotBeReadIsUnreadable) {
  temp_dir work;
  const fs::path folder = work / "disc";
  fs::create_directory(folder);
  std::unique_ptr<disc_source> source;
  ASSERT_EQ(open_source(folder, &source), source_outcome::opened);
  EXPECT_EQ(find_game_file(source.get(), "RESULT.PRG").outcome, lookup_outcome::absent);
  fs::remove(folder);
  game_file_lookup lookup = find_game_file(source.get(), "RESULT.PRG");
  EXPECT_EQ(lookup.outcome, lookup_outcome::unreadable);
  EXPECT_EQ(lookup.why.id, reason_id::folder_unreadable);
}

}  // namespace
