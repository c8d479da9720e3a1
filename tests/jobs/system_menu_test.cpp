// Menu entry 4 end to end: the MENUEN pictures, then the menu window of
// COMMON.DAT with the MENUBK2 background and the save screen.
#include <gtest/gtest.h>

#include <functional>

#include "jobs/job_check.h"
#include "support/text.h"

using namespace testing_support;
using namespace disc_fixture;
using namespace job_check;

namespace {

// Runs menu entry 4 on a sample disc and compares its text, exit status, file list and pictures
// with values worked out from that sample. The name lists here feed both the expected output lines
// and the expected files, so their order is the order in which the pictures are reported. A test
// changes the sample first, then builds it and hands the result to entry_run; a change made after
// build() would not reach the run. The failure table takes the same path with the sample or its
// files altered, and shows which groups of pictures still come out when one group fails.
const std::vector<std::string> kMenuen = {"MENUEN_1", "MENUEN_2", "MENUEN_3", "MENUEN_4",
                                          "MENUEN_5", "MENUEN_6", "MENUEN_7", "MENUEN_8"};
const std::vector<std::string> kMenubk2 = {"MENUBK2_1", "MENUBK2_2"};
const std::vector<std::string> kSave = {"SAVE_1", "SAVE_2", "SAVE_3", "SAVE_4"};

// Taking a by value leaves the shared name lists unchanged and lets sums be chained, as in kMenuen
// + kMenubk2 + kSave.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Colours with entry 0 made blue 1, green 1, red 1, as the later MENUEN and
// all SAVE pictures have it.
std::vector<rgb> with_dark_zero(std::vector<rgb> table) {
  // Entry 0 is written without a length check, so the table must not be empty. It is a copy; the
  // sample's palette keeps its own entry 0.
  table[0] = rgb{1, 1, 1};
  return table;
}
bytes with_dark_zero(bytes table) {
  // The same change in the byte form of a BMP colour table, where an entry takes four bytes. The
  // first three are the colour; the fourth stays as table_bytes gave it.
  table[0] = table[1] = table[2] = 1;
  return table;
}

// Checks the two SAVE pictures that come from maps. Shared by the plain run and the run with extra
// blocks, so both must give the same pictures however the blocks are laid out.
void expect_save_pictures(const entry_run& run, const sample& s) {
  const std::vector<rgb> table = with_dark_zero(colours(s.save_palette));
  // At 4 bits per dot the file's colour table has 16 entries, while SAVE_2 at 8 bits carries the
  // whole table. Both have entry 0 darkened.
  expect_picture(run.out_dir / "SAVE_1.BMP", render(s.save[0], table), 4,
                 with_dark_zero(table_bytes(s.save_palette, 0, 16)));
  expect_picture(run.out_dir / "SAVE_2.BMP", render(s.save[1], table), 8,
                 with_dark_zero(table_bytes(s.save_palette)));
}

TEST(SystemMenu, WritesAllFourteenPictures) {
  const sample s = make_sample();
  const entry_run run(s.build(), '4');
  // The whole output is compared, so an additional line or a changed order fails as well as a
  // missing one.
  EXPECT_EQ(run.result.out, dialogue_text() + done(kMenuen + kMenubk2 + kSave));
  EXPECT_EQ(run.result.err, "");
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.written(), files_of(kMenuen + kMenubk2 + kSave));

  // MENUEN_1 keeps the palette's own entry 0 (8000: black); the later ones
  // use the second half with entry 256 made dark.
  const std::vector<rgb> later = with_dark_zero(colours(s.menuen_palette, 256));
  const bytes later_table = with_dark_zero(table_bytes(s.menuen_palette, 256));
  expect_picture(run.out_dir / "MENUEN_1.BMP", render(s.menuen[0], colours(s.menuen_palette)), 8,
                 table_bytes(s.menuen_palette));
  expect_picture(run.out_dir / "MENUEN_2.BMP", render(s.menuen[1], later), 8, later_table);
  // Width and height of MENUEN_3 to MENUEN_8, which are raw pictures lying one behind the other in
  // the CGB data.
  const uint32_t sizes[6][2] = {{48, 40}, {32, 32}, {32, 32}, {32, 32}, {32, 32}, {32, 32}};
  size_t offset = 0;
  for (int k = 3; k <= 8; ++k) {
    const uint32_t w = sizes[k - 3][0], h = sizes[k - 3][1];
    expect_picture(run.out_dir / ("MENUEN_" + std::to_string(k) + ".BMP"),
                   raw_picture(s.menuen_cgb, offset, w, h, later), 8, later_table);
    // One byte per dot: 48 * 40 = 1920 puts MENUEN_4 at 1920, and each 32 x 32 picture adds 1024,
    // so MENUEN_8 starts at 6016 and ends at 7040. The row menuen_cgb_short cuts the file one byte
    // before that end.
    offset += size_t{w} * h;
  }

  // MENUBK2_2 takes the second half of its palette, unchanged.
  expect_picture(run.out_dir / "MENUBK2_1.BMP", render(s.menubk2[0], colours(s.menubk2_palette)), 4,
                 table_bytes(s.menubk2_palette, 0, 16));
  // Entry 256 keeps its own colour here, so with_dark_zero must not be applied as it is for the
  // later MENUEN pictures.
  expect_picture(run.out_dir / "MENUBK2_2.BMP",
                 render(s.menubk2[1], colours(s.menubk2_palette, 256)), 4,
                 table_bytes(s.menubk2_palette, 256, 16));

  expect_save_pictures(run, s);
  const std::vector<rgb> table = with_dark_zero(colours(s.save_palette));
  const bytes save_table = with_dark_zero(table_bytes(s.save_palette));
  // SAVE_3 takes 256 * 47 = 12032 bytes, which is where SAVE_4 starts. SAVE_4 adds 40 * 28 = 1120,
  // so 13152 bytes are needed; the row save_cgb_short leaves 13151.
  expect_picture(run.out_dir / "SAVE_3.BMP", raw_picture(s.save_cgb, 0, 256, 47, table), 8,
                 save_table);
  expect_picture(run.out_dir / "SAVE_4.BMP", raw_picture(s.save_cgb, 12032, 40, 28, table), 8,
                 save_table);
}

// Blocks of other decompressed lengths before and between the maps are
// stepped over; the palette lies behind the second map.
TEST(SystemMenu, SaveSkipsBlocksOfOtherLengths) {
  sample s = make_sample();
  bytes big(2048);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 5);
  // With eight or more literals the first control byte is FF, so the block's first four bytes are
  // FF 04 1A 04.
  big[0] = 0x04, big[1] = 0x1A, big[2] = 0x04;  // its block begins with the marker
  // One foreign block stands before the first map and one of 512 bytes between the maps, so
  // neither map can be found by its position in the sequence.
  s.save_blocks = {literal_block(big), prs_block(map_bytes(s.save[0])), prs_block(bytes(512, 7)),
                   prs_block(map_bytes(s.save[1]))};
  const entry_run run(s.build(), '4');
  EXPECT_EQ(run.result.out, dialogue_text() + done(kMenuen + kMenubk2 + kSave));
  expect_save_pictures(run, s);
}

// Blocks that take exactly size bytes: a literal block and empty 3-byte ones.
std::vector<bytes> filler_blocks(size_t size) {
  // Lengthens the literal block until the remainder is a multiple of 3. For size 10, no literals
  // take 3 bytes and leave 7, which does not divide; one literal takes 4 and leaves 6, filled by
  // two empty blocks.
  for (size_t n = 0;; ++n) {
    const bytes block = literal_block(bytes(n, 0x33));
    // Must come before the subtraction below, which is unsigned and would wrap. It also ends the
    // loop for sizes that cannot be met, such as 2.
    if (block.size() > size) throw std::logic_error("no filler of that size");
    if ((size - block.size()) % 3 != 0) continue;
    std::vector<bytes> blocks{block};
    // 02 00 00 is a block holding nothing but the end marker, so the filler adds compressed bytes
    // without adding output.
    blocks.resize(1 + (size - block.size()) / 3, bytes{0x02, 0x00, 0x00});
    return blocks;
  }
}

size_t total_size(const std::vector<bytes>& blocks) {
  size_t size = 0;
  for (const bytes& b : blocks) size += b.size();
  return size;
}

// Places the SAVE blocks at a multiple of 4 such that rest bytes of the
// window lie behind them; the marker block grows until that fits.
void save_blocks_end_before(sample& s, size_t rest) {
  // Starts at 8 so that the first control byte is FF, all literals. A longer head moves the start
  // towards the front of the window, while the end of the last block stays exactly rest bytes
  // before the window's end.
  for (size_t n = 8;; ++n) {
    bytes head(n, 0x21);
    head[0] = 0x04, head[1] = 0x1A, head[2] = 0x04;
    s.save_blocks = {literal_block(head), prs_block(map_bytes(s.save[0])),
                     prs_block(map_bytes(s.save[1]))};
    const size_t at = kMenuWindowSize - rest - total_size(s.save_blocks);
    if (at % 4 == 0) {
      s.save_at = at;
      return;
    }
  }
}

// At colour mode 4 the raw pictures are written with 4 bits per dot, still
// from their offsets in the CGB data.
TEST(SystemMenu, RawPicturesTakeTheColourModeOfTheMaps) {
  sample s = make_sample();
  // The maps decide the depth, so they are all replaced; the CGB data itself is left as it was.
  for (tile_screen& m : s.menuen) m = make_screen(32, 16, 4);
  s.menuen[0].fill(1, 1, 3, 2);
  s.menuen[1].fill(8, 8, 4, 4);
  s.save[1] = make_screen(32, 16, 4);
  s.save[1].fill(20, 9, 6, 2, 201);
  // Needed after changing s.save: the disc is built from the packed blocks, which would otherwise
  // still hold the earlier map.
  s.pack_save_maps();
  const entry_run run(s.build(), '4');
  EXPECT_EQ(run.result.out, dialogue_text() + done(kMenuen + kMenubk2 + kSave));
  const std::vector<rgb> menuen = with_dark_zero(colours(s.menuen_palette, 256));
  const bytes menuen_table = with_dark_zero(table_bytes(s.menuen_palette, 256, 16));
  expect_picture(run.out_dir / "MENUEN_3.BMP", raw_picture(s.menuen_cgb, 0, 48, 40, menuen, 4), 4,
                 menuen_table);
  // 6016 is the same offset as at 8 bits per dot, 48 * 40 + 4 * 32 * 32. The step between pictures
  // does not shrink although half the bytes would do for 4 bits.
  expect_picture(run.out_dir / "MENUEN_8.BMP", raw_picture(s.menuen_cgb, 6016, 32, 32, menuen, 4),
                 4, menuen_table);
  const std::vector<rgb> save = with_dark_zero(colours(s.save_palette));
  const bytes save_table = with_dark_zero(table_bytes(s.save_palette, 0, 16));
  expect_picture(run.out_dir / "SAVE_3.BMP", raw_picture(s.save_cgb, 0, 256, 47, save, 4), 4,
                 save_table);
  expect_picture(run.out_dir / "SAVE_4.BMP", raw_picture(s.save_cgb, 12032, 40, 28, save, 4), 4,
                 save_table);
}

class SystemMenuFailure : public ::testing::TestWithParam<failure_case> {};

TEST_P(SystemMenuFailure, PrintsExactlyAndEndsAsTheTableSays) { check(GetParam()); }

// Expected text after a MENUEN failure: that group's failure does not keep the menu window's two
// groups from being written.
const std::string kRest = done(kMenubk2 + kSave);  // the menu window's jobs succeed
const std::vector<std::string> kRestFiles = kMenubk2 + kSave;
const std::vector<std::string> kAll = kMenuen + kMenubk2 + kSave;
// These two come from maps and are written before MENUEN.CGB is needed, so a missing or short CGB
// file still leaves them.
const std::vector<std::string> kMenuen12 = {"MENUEN_1", "MENUEN_2"};

// Each row gives a name, the menu key, a change to the sample, a change to the finished files,
// then the expected text, status and pictures. Where a null stands, that kind of change is not
// made. The limits come in pairs, one row just inside and one just outside. A short data file
// gives status 255 without an error line, whereas a short COMMON.DAT is reported by fread_chk.
std::vector<failure_case> failure_cases() {
  const std::string prg_refused = error_line(-202, "q:\\MENUEN.PRG");
  return {
      {"menuen_prg_missing", '4', nullptr, erase_file("MENUEN.PRG"),
       error_line(-201, "q:\\MENUEN.PRG") + kRest, 255, kRestFiles},
      {"menuen_marker_at_odd_offset", '4', [](sample& s) { s.menuen_at = 1003; }, nullptr,
       prg_refused + kRest, 255, kRestFiles},
      {"empty_menuen_prg", '4', nullptr, resize_file("MENUEN.PRG", 0), prg_refused + kRest, 255,
       kRestFiles},
      {"menuen_marker_with_1024_bytes_left", '4',
       [](sample& s) {
         s.menuen_prg_size = 10000;
         // 10000 - 8976 = 1024 bytes from the marker to the end of the file, the smallest
         // remainder this table shows to be accepted.
         s.menuen_at = 8976;
       },
       nullptr, done(kAll), 0, kAll},
      {"menuen_marker_with_1022_bytes_left", '4',
       [](sample& s) {
         s.menuen_prg_size = 10000;
         // Two bytes further on rather than one, because an odd offset is refused for its own
         // reason, as menuen_at = 1003 shows.
         s.menuen_at = 8978;
       },
       nullptr, prg_refused + kRest, 255, kRestFiles},
      {"menuen_marker_beyond_10000_bytes", '4',
       [](sample& s) {
         s.menuen_prg_size = 12000;
         // The file is longer than 10000 bytes and the marker is in it with 2000 bytes to spare,
         // yet it is refused: only its place at 10000 can be the cause.
         s.menuen_at = 10000;
       },
       nullptr, prg_refused + kRest, 255, kRestFiles},
      {"menuen_bin_missing", '4', nullptr, erase_file("MENUEN.BIN"),
       error_line(-201, "q:\\MENUEN.BIN") + kRest, 255, kRestFiles},
      {"menuen_bin_short", '4', nullptr, resize_file("MENUEN.BIN", 155903), kRest, 255, kRestFiles},
      {"menuen_cgb_missing", '4', nullptr, erase_file("MENUEN.CGB"),
       done(kMenuen12) + error_line(-201, "q:\\MENUEN.CGB") + kRest, 255, kMenuen12 + kRestFiles},
      {"menuen_cgb_short", '4', nullptr, resize_file("MENUEN.CGB", 7039), done(kMenuen12) + kRest,
       255, kMenuen12 + kRestFiles},
      {"menuen_maps_in_different_banks", '4', [](sample& s) { s.menuen[1].bank = 1; }, nullptr,
       error_line(-202, "dec_ss_tile") + kRest, 255, kRestFiles},
      {"menubk2_marker_with_1024_bytes_left", '4', [](sample& s) { s.menubk2_at = 17408; }, nullptr,
       done(kAll), 0, kAll},
      {"menubk2_marker_with_1022_bytes_left", '4', [](sample& s) { s.menubk2_at = 17410; }, nullptr,
       done(kMenuen) + error_line(-202, "MENUBK2") + done(kSave), 255, kMenuen + kSave},
      {"menubk2_marker_at_odd_offset", '4', [](sample& s) { s.menubk2_at = 2003; }, nullptr,
       done(kMenuen) + error_line(-202, "MENUBK2") + done(kSave), 255, kMenuen + kSave},
      {"menubk2_bin_missing", '4', nullptr, erase_file("MENUBK2.BIN"),
       done(kMenuen) + error_line(-201, "q:\\MENUBK2.BIN") + done(kSave), 255, kMenuen + kSave},
      {"menubk2_bin_short", '4', nullptr, resize_file("MENUBK2.BIN", 90111), done(kMenuen + kSave),
       255, kMenuen + kSave},
      {"menubk2_map_2_banked", '4', [](sample& s) { s.menubk2[1].bank = 2; }, nullptr,
       done(kMenuen) + error_line(-202, "dec_ss_tile") + done(kSave), 255, kMenuen + kSave},
      {"save_marker_not_at_multiple_of_4", '4', [](sample& s) { s.save_at = 8194; }, nullptr,
       done(kMenuen + kMenubk2) + error_line(-202, "SAVE"), 255, kMenuen + kMenubk2},
      {"save_one_map_then_blocks_to_the_window_end", '4',
       [](sample& s) {
         // A multiple of 4, so the marker itself is found and the failure comes from the absent
         // second map.
         s.save_at = 16000;
         s.save_blocks = {literal_block({0x04, 0x1A, 0x04, 0, 0, 0, 0, 0}),
                          prs_block(map_bytes(s.save[0]))};
         // The range is evaluated once, before the first push_back, so the size is that of the two
         // blocks above. The fillers end exactly at the window's end; a block reaching past it
         // would give the check_prs error instead.
         for (const bytes& b : filler_blocks(kMenuWindowSize - 16000 - total_size(s.save_blocks)))
           s.save_blocks.push_back(b);
       },
       nullptr, done(kMenuen + kMenubk2) + error_line(-202, "SAVE"), 255, kMenuen + kMenubk2},
      {"save_block_past_the_window", '4',
       [](sample& s) {
         s.pack_save_maps();
         const size_t head = s.save_blocks[0].size() + s.save_blocks[1].size();
         // Puts the window's end near the middle of the third block. Dividing and multiplying by 4
         // rounds down to an offset where the marker is accepted, which moves the blocks forward
         // by at most 3 bytes.
         s.save_at = (kMenuWindowSize - head - s.save_blocks[2].size() / 2) / 4 * 4;
       },
       nullptr, done(kMenuen + kMenubk2) + error_line(-505, "check_prs"), 255, kMenuen + kMenubk2},
      {"save_536_bytes_after_the_maps", '4', [](sample& s) { save_blocks_end_before(s, 536); },
       nullptr, done(kAll), 0, kAll},
      {"save_535_bytes_after_the_maps", '4', [](sample& s) { save_blocks_end_before(s, 535); },
       nullptr, done(kMenuen + kMenubk2) + error_line(-202, "SAVE"), 255, kMenuen + kMenubk2},
      {"save_scb_missing", '4', nullptr, erase_file("SAVE.SCB"),
       done(kMenuen + kMenubk2) + error_line(-201, "q:\\SAVE.SCB"), 255, kMenuen + kMenubk2},
      {"save_scb_short", '4', nullptr, resize_file("SAVE.SCB", 105727), done(kMenuen + kMenubk2),
       255, kMenuen + kMenubk2},
      {"save_cgb_missing", '4', nullptr, erase_file("SAVE.CGB"),
       done(kMenuen + kMenubk2 + kSave)
               .substr(
                   0, done(kMenuen + kMenubk2 + kSave).size() - done({"SAVE_3", "SAVE_4"}).size()) +
           error_line(-201, "q:\\SAVE.CGB"),
       255, kMenuen + kMenubk2 + std::vector<std::string>{"SAVE_1", "SAVE_2"}},
      {"save_cgb_short", '4', nullptr, resize_file("SAVE.CGB", 13151),
       done(kMenuen + kMenubk2 + std::vector<std::string>{"SAVE_1", "SAVE_2"}), 255,
       kMenuen + kMenubk2 + std::vector<std::string>{"SAVE_1", "SAVE_2"}},
      {"common_dat_missing", '4', nullptr, erase_file("COMMON.DAT"),
       done(kMenuen) + error_line(-201, "q:\\COMMON.DAT"), 255, kMenuen},
      {"common_dat_of_69631_bytes", '4', nullptr, resize_file("COMMON.DAT", 69631),
       done(kMenuen) + error_line(-601, "fread_chk"), 255, kMenuen},
  };
}

// The generator's rows are copied by ValuesIn, so the temporary vector may go away; case_name
// supplies the test names.
INSTANTIATE_TEST_SUITE_P(Table, SystemMenuFailure, ::testing::ValuesIn(failure_cases()), case_name);

// A read error in the partial read of MENUEN.PRG is reported once; the menu
// window's jobs still run.
TEST(SystemMenu, ReadErrorOfMenuenPrgIsReported) {
#ifndef __linux__
  GTEST_SKIP() << "needs a file whose reading fails";
#else
  // The last argument names the file whose reading fails.
  const entry_run run(make_sample().build(), '4', {}, "MENUEN.PRG");
  // The single error line stands for the whole MENUEN group, and kRest must follow it directly.
  EXPECT_EQ(run.result.out, dialogue_text() + error_line(-601, "fread_chk") + kRest);
  EXPECT_EQ(run.result.status, 255);
#endif
}

}  // namespace
