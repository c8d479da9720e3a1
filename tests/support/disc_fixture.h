// Small game discs for the tests: characters, pattern name maps, palettes,
// PRS blocks and raw pictures, put together into the files that the menu
// entries read, with the pictures that the tool should make from them.
//
// Typical use:
//   disc_fixture::sample s = disc_fixture::make_sample();
//   s.full["RESULT1"].screen.put(40, 5, 9);    // change what is needed
//   disc_fixture::disc d = s.build();          // every file of every entry
//   d.files.erase("TITLEJ.PNB");               // break what is needed
//   d.write(dir);
//   picture want = render(s.full["RESULT1"].screen, colours(s.full["RESULT1"].palette));
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/bmp_check.h"
#include "support/run.h"

namespace disc_fixture {

using testing_support::bytes;
using testing_support::rgb;

// ---- Characters and maps

// A 16 x 16-dot character: dot[y][x], row 0 on top; each value below 2^mode.
struct character {
  uint8_t dot[16][16];
};

// A character whose dots differ from left to right and from top to bottom,
// so that a mirrored copy shows; seed makes characters differ from each other.
character pattern_character(uint32_t seed, int mode);

enum class flip { none, horizontal, vertical };

// One place of a map: the character by its number in units of 128 bytes,
// counted from the map's lowest character, and how it is shown. {0, none} is
// an empty place.
struct place {
  uint16_t unit = 0;
  flip mirror = flip::none;
};

// A picture built from characters on a pattern name map.
//
// Rules for a map that prepares as intended: it holds unit 0 unmirrored
// somewhere (an empty place does), so that base is its lowest number; every
// unit is a multiple of mode / 4 and at least one an odd multiple, so that the
// colour mode shows; base is a multiple of 8 unless a test wants otherwise.
// A mirrored place only looks mirrored when its stored number lies beyond the
// job's character data, which the test chooses.
struct tile_screen {
  uint32_t columns = 32;
  uint32_t rows = 16;
  int mode = 8;                              // bits per dot: 4 or 8 (16 to be refused)
  uint16_t base = 0x100;                     // stored character number of unit 0
  uint16_t bank = 0;                         // top four bits of every stored entry
  std::vector<place> places;                 // columns x rows, row by row
  std::map<uint16_t, character> characters;  // by unit; a missing one is all dot value 0

  // Puts unit at one place, with a pattern character of its own unless the
  // unit already has one.
  void put(uint32_t column, uint32_t row, uint16_t unit, flip mirror = flip::none);
  // Fills a rectangle, row by row, with the units first, first + step, ...
  // (step = mode / 4; first 0 means step).
  void fill(uint32_t column, uint32_t row, uint32_t width, uint32_t height, uint16_t first = 0);
};

// An empty screen (every place {0, none}).
tile_screen make_screen(uint32_t columns, uint32_t rows, int mode);

// The stored map: one entry per place, bank << 12 | (base + unit + 1024 for
// a horizontal or 2048 for a vertical mirror), high byte first.
bytes map_bytes(const tile_screen& screen);

// A PNB file of a 64 x 32 screen: columns 0 to 31 as page 1, 32 to 63 as page 2.
bytes pnb_file(const tile_screen& screen);

// Character data of size bytes (0: just long enough) holding the characters
// of the given screens at unit x 128, each in its screen's mode; zero elsewhere.
// Screens that share data must not overlap: a character takes mode / 4 units,
// and the empty character (unit 0, all dot value 0) counts too.
bytes character_data(const std::vector<const tile_screen*>& screens, size_t size = 0);

// ---- Palettes and expected pictures

// count colour words, all of distinct colour (some with bit 15 set), none of
// them 7FFF or FFFF; the first words are replaced by first (such as a marker).
std::vector<uint16_t> palette(size_t count, uint32_t seed, const std::vector<uint16_t>& first = {});

// Colour words as stored: high byte first.
bytes stored_words(const std::vector<uint16_t>& words);

// What a colour word looks like: each 5-bit field shifted left by 3.
rgb colour_of(uint16_t word);

// The colours of count words from words[from] on (for a picture's table).
std::vector<rgb> colours(const std::vector<uint16_t>& words, size_t from = 0, size_t count = 256);

// The BMP colour table of those words: blue, green, red, 0 per entry.
bytes table_bytes(const std::vector<uint16_t>& words, size_t from = 0, size_t count = 256);

struct picture {
  uint32_t width = 0;  // in dots
  uint32_t height = 0;
  std::vector<rgb> pixels;  // top row first
};

// The screen cropped to the rectangle of its non-empty places, with table
// indexed by dot value.
picture render(const tile_screen& screen, const std::vector<rgb>& table);

// A raw picture at offset of dots, rows top first: one byte per dot at 8
// bits, two dots per byte (left one high) at 4 bits.
picture raw_picture(const bytes& dots, size_t offset, uint32_t width, uint32_t height,
                    const std::vector<rgb>& table, int bits = 8);

// ---- PRS blocks and the common data file

// One PRS block of data, compressed with the tool's own compressor.
bytes prs_block(const bytes& data);

// One PRS block of data as literals only: its first byte is FF when data has
// 8 bytes or more, followed by data's first bytes.
bytes literal_block(const bytes& data);

// Copies what into data at offset at, growing data when needed.
void put(bytes& data, size_t at, const bytes& what);

inline constexpr size_t kEndingWindowOffset = 34560;
inline constexpr size_t kEndingWindowSize = 2560;
inline constexpr size_t kMenuWindowOffset = 51200;
inline constexpr size_t kMenuWindowSize = 18432;

// COMMON.DAT of 69632 bytes: zeros with the two windows in their places.
bytes common_dat(const bytes& ending_window, const bytes& menu_window);

// ---- Whole discs

// The files of a disc by name, written into a folder that TESK_DRIVE_Q names.
struct disc {
  std::map<std::string, bytes> files;
  void write(const std::filesystem::path& folder) const;
};

// One full-screen picture: a 64 x 32 screen and its 256 colour words.
struct full_picture {
  tile_screen screen;
  std::vector<uint16_t> palette;
};

// Everything that every menu entry reads, held as parts that a test can
// change before build() turns them into files.
struct sample {
  // RESULT1-4, CHANGE1-4, TITLEE, TITLEJ and ENDING. The palettes of a set
  // begin with FF FF; ENDING's with FF FF 7F FF.
  std::map<std::string, full_picture> full;
  size_t result_set_at = 1000;  // offsets of the palette sets in the PRG files
  size_t change_set_at = 2048;
  size_t title_set_at = 0;
  size_t prg_size = 7400;   // size of each PRG file
  size_t ending_at = 1028;  // palette position in the ending window

  // MENUEN: two 32 x 16 maps sharing one preparation, a 512-word palette
  // (beginning with the marker 8000 8000 8001 8400) at menuen_at of MENUEN.PRG,
  // and the 7040 bytes of MENUEN.CGB.
  tile_screen menuen[2];
  std::vector<uint16_t> menuen_palette;
  size_t menuen_at = 1002;
  size_t menuen_prg_size = 4000;
  bytes menuen_cgb;

  // MENUBK2: two maps (map 1 stored with a bank that the job clears), a
  // 512-word palette (marker FFFF 8000 8001 8400) at menubk2_at of the menu window.
  tile_screen menubk2[2];
  std::vector<uint16_t> menubk2_palette;
  size_t menubk2_at = 2002;

  // SAVE: the PRS blocks from the marker on (by default a short block that
  // begins with the marker FF 04 1A 04, then map 1 and map 2), then 24 unused
  // bytes and the 256 colour words; all at save_at of the menu window.
  tile_screen save[2];
  std::vector<bytes> save_blocks;
  std::vector<uint16_t> save_palette;
  size_t save_at = 8192;
  bytes save_cgb;  // 13152 bytes

  // Sets save_blocks to the marker block and the blocks of the two SAVE maps
  // as they stand now (call again after changing the maps).
  void pack_save_maps();
  // The save data from the marker on: the blocks, 24 bytes, the palette.
  bytes save_data() const;
  // The two windows of COMMON.DAT; what would reach past a window's end is cut off.
  bytes ending_window() const;
  bytes menu_window() const;
  // Every file of every menu entry: the PRG files of prg_size and
  // menuen_prg_size bytes (palettes reaching further are cut off), PNB, SCB,
  // BIN and CGB files, and COMMON.DAT.
  disc build() const;
};

sample make_sample();

}  // namespace disc_fixture
