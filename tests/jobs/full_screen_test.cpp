// Menu entries 1 to 3 end to end: the full-screen pictures of the palette
// sets in the PRG files, and the ending picture.
#include <gtest/gtest.h>

#include <functional>

#include "jobs/job_check.h"
#include "support/text.h"

using namespace testing_support;
using namespace disc_fixture;
using namespace job_check;

namespace {

// The expected picture is rendered from the sample's parts, not from the disc's files. A test that
// changes only the files must therefore change the sample to match wherever the picture should
// differ. An unknown name throws in at().
void expect_full_picture(const entry_run& run, const sample& s, const std::string& name) {
  const full_picture& p = s.full.at(name);
  // A 4-bit picture has a colour table of 16 entries, the 8-bit one 256; only that many palette
  // entries are compared.
  const size_t entries = p.screen.mode == 4 ? 16 : 256;
  expect_picture(run.out_dir / (name + ".BMP"), render(p.screen, colours(p.palette)),
                 static_cast<uint16_t>(p.screen.mode), table_bytes(p.palette, 0, entries));
}

// The pictures stand in the order in which the tool reports them, since done() keeps it. The file
// list is sorted separately by files_of.
struct group_case {
  char entry;
  std::vector<std::string> pictures;
};

// Serves both as the test's name suffix and as its printed value: '1' gives "entry_1".
std::string entry_name(const group_case& c) { return std::string("entry_") + c.entry; }
void PrintTo(const group_case& c, std::ostream* os) { *os << entry_name(c); }

class FullScreenGroup : public ::testing::TestWithParam<group_case> {};

TEST_P(FullScreenGroup, WritesEveryPictureOfTheGroup) {
  const group_case& c = GetParam();
  const sample s = make_sample();
  disc d = s.build();
  // The title set lies at offset 0, where the file's first word is never tested.
  d.files["TITLE.PRG"][0] = 0x12;
  // Only the built disc is altered. The sample stays as it was, so the pictures must come out as
  // if these bytes were untouched.
  d.files["TITLE.PRG"][1] = 0x34;
  const entry_run run(d, c.entry);
  // Comparing the whole output also catches extra lines and a wrong order, and the file list below
  // catches stray files.
  EXPECT_EQ(run.result.out, dialogue_text() + done(c.pictures));
  EXPECT_EQ(run.result.err, "");
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.written(), files_of(c.pictures));
  for (const std::string& name : c.pictures) expect_full_picture(run, s, name);
}

// Entry 3 reports its titles before ENDING although ENDING sorts first among the files, so the
// order within each list matters.
INSTANTIATE_TEST_SUITE_P(
    Entries, FullScreenGroup,
    ::testing::Values(group_case{'1', {"RESULT1", "RESULT2", "RESULT3", "RESULT4"}},
                      group_case{'2', {"CHANGE1", "CHANGE2", "CHANGE3", "CHANGE4"}},
                      group_case{'3', {"TITLEE", "TITLEJ", "ENDING"}}),
    [](const ::testing::TestParamInfo<group_case>& info) { return entry_name(info.param); });

// Characters that a short SCB file lacks are dot value 0, not what the
// memory held before. The C library is asked to fill the memory it hands out
// with a non-zero byte where it can, so that a missing clear shows.
TEST(FullScreen, ShortScbGivesBlankCharacters) {
  sample s = make_sample();
  tile_screen& screen = s.full["RESULT2"].screen;
  // Puts character 40 on the screen, so that the cut below affects something the picture shows.
  screen.put(5, 1, 40);
  disc d = s.build();
  // Keeps 40 * 128 = 5120 bytes, which ends the file just where character 40 would begin. The cut
  // comes after the build, which still had the whole sample to work from.
  d.files["RESULT2.SCB"].resize(40 * 128);
  // The expected picture now has no data for character 40 either, matching the shortened file.
  screen.characters.erase(40);
  // With this variable glibc fills newly allocated memory with the complement of the value, here
  // 255 - 165 = 90, so uncleared dots would not pass for 0.
  const entry_run run(d, '1', {"MALLOC_PERTURB_=165"});
  EXPECT_EQ(run.result.out, dialogue_text() + done({"RESULT1", "RESULT2", "RESULT3", "RESULT4"}));
  expect_full_picture(run, s, "RESULT2");
}

// The largest screen at 8 bits per dot that the character buffer takes.
TEST(FullScreen, Mode8ScreenOf44By32Characters) {
  sample s = make_sample();
  s.full["RESULT1"].screen = make_screen(64, 32, 8);
  // 44 columns by 32 rows are 1408 characters. The row mode_8_screen_of_45_by_32 takes one column
  // more, 1440 characters, and expects no picture.
  s.full["RESULT1"].screen.fill(10, 0, 44, 32);
  const entry_run run(s.build(), '1');
  EXPECT_EQ(run.result.status, 0);
  expect_full_picture(run, s, "RESULT1");
}

// With the marker at two places the lower one holds the palette.
TEST(FullScreen, EndingTakesTheFirstMarker) {
  sample s = make_sample();
  disc d = s.build();
  // The two palettes are made with different second arguments, 99 and 98, so that the rendered
  // colours tell which one was used. Both get the same pair of marker words.
  const std::vector<uint16_t> other = palette(256, 99, {0xFFFF, 0x7FFF});
  put(d.files["COMMON.DAT"], kEndingWindowOffset + 2000, stored_words(other));
  // The disc is already built, so the new palette has to be set twice: here for the expected
  // picture and below in the file's bytes.
  s.full["ENDING"].palette = palette(256, 98, {0xFFFF, 0x7FFF});
  put(d.files["COMMON.DAT"], kEndingWindowOffset + 512, stored_words(s.full["ENDING"].palette));
  const entry_run run(d, '3');
  EXPECT_EQ(run.result.status, 0);
  expect_full_picture(run, s, "ENDING");
}

class FullScreenFailure : public ::testing::TestWithParam<failure_case> {};

// The steps of a row are all in check(), so a new case needs only a new table entry.
TEST_P(FullScreenFailure, PrintsExactlyAndEndsAsTheTableSays) { check(GetParam()); }

// Both lists are in reporting order. kTitles leaves out ENDING, for the rows of entry 3 in which
// that picture is not written.
const std::vector<std::string> kResults = {"RESULT1", "RESULT2", "RESULT3", "RESULT4"};
const std::vector<std::string> kTitles = {"TITLEE", "TITLEJ"};

// Wraps a change to one screen as a change_parts function. Name and change are captured by value
// because the row uses them long after this call has returned.
auto screen_of(const std::string& name, std::function<void(tile_screen&)> change) {
  return [name, change](sample& s) { change(s.full[name].screen); };
}

// Each row gives name, entry, change to the parts, change to the files, output, status and
// pictures; nullptr means no change. In these rows a failure of a PRG file ends with status 255,
// while a failure of a single picture leaves 0 and the others are still written.
std::vector<failure_case> failure_cases() {
  // Several rows sit in pairs on either side of a limit. A set is four palettes of 512 bytes, so
  // one at 1000 needs a file of 3048 bytes, and 3047 fails. The ending marker is found at 2048 but
  // not at 2052, and its absence prints no error line. COMMON.DAT suffices with 37120 bytes and
  // fails with 37119.
  return {
      {"prg_missing",
       '1',
       nullptr,
       erase_file("RESULT.PRG"),
       error_line(-201, "q:\\RESULT.PRG"),
       255,
       {}},
      {"palette_without_mark",
       '1',
       nullptr,
       [](disc& d) { d.files["RESULT.PRG"][1000 + 512 * 3] = 0xFE; },
       error_line(-202, "q:\\RESULT.PRG"),
       255,
       {}},
      {"set_not_at_multiple_of_4",
       '1',
       [](sample& s) { s.result_set_at = 1002; },
       nullptr,
       error_line(-202, "q:\\RESULT.PRG"),
       255,
       {}},
      {"set_at_multiple_of_4_further_on", '1', [](sample& s) { s.result_set_at = 1002; },
       [](disc& d) {
         bytes& prg = d.files["RESULT.PRG"];
         // The set at 1002 stays in place, so the search must pass over it and accept the copy at
         // 4000, a multiple of 4. The bytes are copied into a temporary before put() writes to the
         // same file.
         put(prg, 4000, bytes(prg.begin() + 1002, prg.begin() + 1002 + 2048));
       },
       done(kResults), 0, kResults},
      {"last_palette_ends_with_the_file", '1', [](sample& s) { s.prg_size = 1000 + 2048; }, nullptr,
       done(kResults), 0, kResults},
      {"last_palette_one_byte_short",
       '1',
       [](sample& s) { s.prg_size = 1000 + 2047; },
       nullptr,
       error_line(-202, "q:\\RESULT.PRG"),
       255,
       {}},
      {"set_beyond_7000_bytes",
       '1',
       [](sample& s) {
         // 6000 is a multiple of 4, so alignment cannot be the reason for the failure; the set
         // ends at 8048, past the 7000 bytes.
         s.result_set_at = 6000;
         // Long enough to hold the whole set, so the file's end is not what makes the search fail.
         s.prg_size = 9000;
       },
       nullptr,
       error_line(-202, "q:\\RESULT.PRG"),
       255,
       {}},
      {"empty_prg",
       '1',
       nullptr,
       resize_file("RESULT.PRG", 0),
       error_line(-202, "q:\\RESULT.PRG"),
       255,
       {}},
      {"pnb_missing",
       '1',
       nullptr,
       erase_file("RESULT4.PNB"),
       done({"RESULT1", "RESULT2", "RESULT3"}) + error_line(-201, "q:\\RESULT4.PNB"),
       0,
       {"RESULT1", "RESULT2", "RESULT3"}},
      {"short_pnb",
       '1',
       nullptr,
       resize_file("RESULT2.PNB", 4095),
       done({"RESULT1"}) + error_line(-601, "fread_chk") + done({"RESULT3", "RESULT4"}),
       0,
       {"RESULT1", "RESULT3", "RESULT4"}},
      {"scb_missing",
       '2',
       nullptr,
       erase_file("CHANGE1.SCB"),
       error_line(-201, "q:\\CHANGE1.SCB") + done({"CHANGE2", "CHANGE3", "CHANGE4"}),
       0,
       {"CHANGE2", "CHANGE3", "CHANGE4"}},
      {"mode_8_screen_of_45_by_32",
       '1',
       screen_of("RESULT1",
                 [](tile_screen& t) {
                   t = make_screen(64, 32, 8);
                   // One column more than Mode8ScreenOf44By32Characters. The row expects neither a
                   // done line nor an error line for RESULT1, only the other three pictures.
                   t.fill(0, 0, 45, 32);
                 }),
       nullptr,
       done({"RESULT2", "RESULT3", "RESULT4"}),
       0,
       {"RESULT2", "RESULT3", "RESULT4"}},
      {"mode_16_refused_by_bmp_out",
       '1',
       screen_of("RESULT3",
                 [](tile_screen& t) {
                   t = make_screen(64, 32, 16);
                   // Only 4 by 2 characters are used, which keeps the size small and leaves the
                   // 16-bit depth as the cause of the refusal.
                   t.fill(3, 3, 4, 2);
                 }),
       nullptr,
       done({"RESULT1", "RESULT2"}) + error_line(-501, "bmp_out") + done({"RESULT4"}),
       0,
       {"RESULT1", "RESULT2", "RESULT4"}},
      {"mixed_banks_refused_by_dec_ss_tile",
       '1',
       nullptr,
       [](disc& d) { d.files["RESULT1.PNB"][0] |= 0x10; },
       error_line(-202, "dec_ss_tile") + done({"RESULT2", "RESULT3", "RESULT4"}),
       0,
       {"RESULT2", "RESULT3", "RESULT4"}},
      {"all_empty_map",
       '1',
       screen_of("RESULT1",
                 [](tile_screen& t) {
                   t = make_screen(64, 32, 4);
                   // Nothing is filled in, so the map stays empty. With this base the error comes
                   // from cut_0img; without it the same kind of screen is already refused by
                   // opti_ss_pnb, as map_without_colour_mode shows.
                   t.base = 0x101;
                 }),
       nullptr,
       error_line(-501, "cut_0img") + done({"RESULT2", "RESULT3", "RESULT4"}),
       0,
       {"RESULT2", "RESULT3", "RESULT4"}},
      {"map_without_colour_mode",
       '1',
       screen_of("RESULT4", [](tile_screen& t) { t = make_screen(64, 32, 4); }),
       nullptr,
       done({"RESULT1", "RESULT2", "RESULT3"}) + error_line(-501, "opti_ss_pnb"),
       0,
       {"RESULT1", "RESULT2", "RESULT3"}},
      {"titlej_pnb_missing",
       '3',
       nullptr,
       erase_file("TITLEJ.PNB"),
       done({"TITLEE"}) + error_line(-201, "q:\\TITLEJ.PNB") + done({"ENDING"}),
       0,
       {"ENDING", "TITLEE"}},
      {"ending_marker_at_2048",
       '3',
       [](sample& s) { s.ending_at = 2048; },
       nullptr,
       done({"TITLEE", "TITLEJ", "ENDING"}),
       0,
       {"ENDING", "TITLEE", "TITLEJ"}},
      {"ending_marker_at_2052",
       '3',
       [](sample& s) { s.ending_at = 2052; },
       nullptr,
       done(kTitles),
       0,
       {"TITLEE", "TITLEJ"}},
      {"ending_marker_not_at_multiple_of_4",
       '3',
       [](sample& s) { s.ending_at = 1030; },
       nullptr,
       done(kTitles),
       0,
       {"TITLEE", "TITLEJ"}},
      {"common_dat_missing",
       '3',
       nullptr,
       erase_file("COMMON.DAT"),
       done(kTitles) + error_line(-201, "q:\\COMMON.DAT"),
       0,
       {"TITLEE", "TITLEJ"}},
      {"common_dat_of_37119_bytes",
       '3',
       nullptr,
       resize_file("COMMON.DAT", 37119),
       done(kTitles) + error_line(-601, "fread_chk"),
       0,
       {"TITLEE", "TITLEJ"}},
      {"common_dat_of_37120_bytes",
       '3',
       nullptr,
       resize_file("COMMON.DAT", 37120),
       done({"TITLEE", "TITLEJ", "ENDING"}),
       0,
       {"ENDING", "TITLEE", "TITLEJ"}},
      {"title_set_fails_ending_written",
       '3',
       nullptr,
       erase_file("TITLE.PRG"),
       error_line(-201, "q:\\TITLE.PRG") + done({"ENDING"}),
       255,
       {"ENDING"}},
      {"ending_fails_title_set_succeeds",
       '3',
       nullptr,
       erase_file("ENDING.SCB"),
       done(kTitles) + error_line(-201, "q:\\ENDING.SCB"),
       0,
       {"TITLEE", "TITLEJ"}},
  };
}

// case_name turns each row's name into part of the test's name, so names must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, FullScreenFailure, ::testing::ValuesIn(failure_cases()), case_name);

// A read error (not a short file) in a partial read is reported once.
TEST(FullScreen, ReadErrorsOfPartialReadsAreReported) {
#ifndef __linux__
  GTEST_SKIP() << "needs a file whose reading fails";
#else
  // One disc serves both runs, as each entry_run writes it into a folder of its own and replaces
  // the unreadable file only there.
  const disc d = make_sample().build();
  const entry_run prg(d, '1', {}, "RESULT.PRG");
  // The exact comparison proves that the error appears once: a second report would make the output
  // longer.
  EXPECT_EQ(prg.result.out, dialogue_text() + error_line(-601, "fread_chk"));
  EXPECT_EQ(prg.result.status, 255);
  const entry_run scb(d, '1', {}, "RESULT2.SCB");
  // A failing SCB costs only its own picture, so RESULT3 and RESULT4 still follow and the status
  // stays 0.
  EXPECT_EQ(scb.result.out, dialogue_text() + done({"RESULT1"}) + error_line(-601, "fread_chk") +
                                done({"RESULT3", "RESULT4"}));
  EXPECT_EQ(scb.result.status, 0);
#endif
}

}  // namespace
