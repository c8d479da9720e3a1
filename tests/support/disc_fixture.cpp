/*
 * Turns one description of screens, characters and palettes into both the stored files and the
 * pictures expected from them. A tile_screen is filled by put and fill, then goes one way through
 * map_bytes and character_data into file bytes, and the other way through render into colours.
 * make_sample sets up the parts, and sample::build lays them out at their offsets. The SAVE maps
 * take an extra step: build reads the packed save_blocks, so pack_save_maps has to run after those
 * maps change.
 */
#include "support/disc_fixture.h"

#include <algorithm>
#include <stdexcept>

#include "prs/prs.h"

namespace disc_fixture {

namespace {

// The mirror is stored as an offset on the number, not as a flag of its own. With bank 3, base
// 0x100, unit 5 and a horizontal mirror: 0x105 + 0x400 = 0x505, stored as 0x3505. The mask keeps a
// large number from running into the bank bits.
uint16_t stored_entry(const tile_screen& screen, const place& p) {
  uint16_t number = static_cast<uint16_t>(screen.base + p.unit);
  if (p.mirror == flip::horizontal) number = static_cast<uint16_t>(number + 1024);
  if (p.mirror == flip::vertical) number = static_cast<uint16_t>(number + 2048);
  return static_cast<uint16_t>(screen.bank << 12 | (number & 0x0FFF));
}

// One character in the game's layout at data[at]: four 8 x 8 cells
// (top-left, top-right, bottom-left, bottom-right), 8 lines each, a line
// taking mode bytes (mode 4: two dots a byte, left one high; mode 16: a zero
// byte, then the value).
void put_character(bytes& data, size_t at, const character& c, int mode) {
  for (int j = 0; j < 32; ++j) {
    const int cell = j / 8;
    const int y = 8 * (cell / 2) + j % 8;
    const int x0 = 8 * (cell % 2);
    uint8_t* line = data.data() + at + static_cast<size_t>(j) * mode;
    for (int i = 0; i < 8; ++i) {
      const uint8_t dot = c.dot[y][x0 + i];
      if (mode == 4) {
        // The left dot overwrites the whole byte and the right dot is then ORed in, so the dots
        // have to be taken from left to right.
        line[i / 2] = static_cast<uint8_t>(i % 2 == 0 ? dot << 4 : line[i / 2] | dot);
      } else if (mode == 8) {
        line[i] = dot;
      } else {
        line[2 * i] = 0;
        line[2 * i + 1] = dot;
      }
    }
  }
}

}  // namespace

// The x * y term makes the step between neighbours depend on the row and column: along row y the
// value grows by 3 + y, down column x by 5 + x, both wrapped by the mask.
character pattern_character(uint32_t seed, int mode) {
  character c{};
  const uint32_t mask = mode == 4 ? 0x0F : 0xFF;
  for (uint32_t y = 0; y < 16; ++y) {
    for (uint32_t x = 0; x < 16; ++x) c.dot[y][x] = (seed * 7 + x * 3 + y * 5 + x * y) & mask;
  }
  return c;
}

void tile_screen::put(uint32_t column, uint32_t row, uint16_t unit, flip mirror) {
  // at() throws only for an index past the whole map; a column beyond the row's end lands in a
  // later row.
  places.at(size_t{row} * columns + column) = place{unit, mirror};
  // Unit 0 gets no pattern, which keeps the empty place blank. The seed depends only on unit and
  // mode, so two screens of one mode give a unit the same dots and may share it in one data block.
  if (unit != 0 && characters.count(unit) == 0)
    characters[unit] = pattern_character(unit + 1000u * static_cast<uint32_t>(mode), mode);
}

void tile_screen::fill(uint32_t column, uint32_t row, uint32_t width, uint32_t height,
                       uint16_t first) {
  // A character takes 32 x mode bytes, that is mode / 4 units of 128 bytes: one at mode 4, two at
  // mode 8. A smaller step would make neighbouring characters overlap.
  const uint16_t step = static_cast<uint16_t>(mode / 4);
  uint16_t unit = first != 0 ? first : step;
  for (uint32_t y = row; y < row + height; ++y) {
    for (uint32_t x = column; x < column + width; ++x) {
      put(x, y, unit);
      unit = static_cast<uint16_t>(unit + step);
    }
  }
}

tile_screen make_screen(uint32_t columns, uint32_t rows, int mode) {
  tile_screen screen;
  screen.columns = columns;
  screen.rows = rows;
  screen.mode = mode;
  screen.places.assign(size_t{columns} * rows, place{});
  return screen;
}

bytes map_bytes(const tile_screen& screen) {
  bytes out;
  for (const place& p : screen.places) {
    const uint16_t entry = stored_entry(screen, p);
    out.push_back(static_cast<uint8_t>(entry >> 8));
    out.push_back(static_cast<uint8_t>(entry));
  }
  return out;
}

bytes pnb_file(const tile_screen& screen) {
  if (screen.columns != 64 || screen.rows != 32) throw std::logic_error("PNB screens are 64 x 32");
  const bytes map = map_bytes(screen);
  bytes out;
  for (size_t page = 0; page < 2; ++page) {
    for (size_t row = 0; row < 32; ++row) {
      // A map row is 64 entries or 128 bytes, and a page takes half of it. Row 5 of the second
      // page starts at 5 * 128 + 64 = 704.
      const auto from = map.begin() + static_cast<ptrdiff_t>(row * 128 + page * 64);
      out.insert(out.end(), from, from + 64);
    }
  }
  return out;
}

bytes character_data(const std::vector<const tile_screen*>& screens, size_t size) {
  size_t needed = 0;
  for (const tile_screen* s : screens) {
    // Every character the screen holds counts, even one whose place was later emptied. Unit 0 is
    // normally not among them, so a screen of empty places needs no data.
    for (const auto& [unit, c] : s->characters)
      needed = std::max(needed, size_t{unit} * 128 + 32 * static_cast<size_t>(s->mode));
  }
  if (size == 0) size = needed;
  if (needed > size) throw std::logic_error("characters do not fit the character data");
  bytes data(size, 0);
  for (const tile_screen* s : screens) {
    for (const auto& [unit, c] : s->characters) put_character(data, size_t{unit} * 128, c, s->mode);
  }
  return data;
}

std::vector<uint16_t> palette(size_t count, uint32_t seed, const std::vector<uint16_t>& first) {
  std::vector<uint16_t> words(count);
  for (size_t i = 0; i < count; ++i) {
    // 37 is odd, so the low 15 bits of the words differ.
    uint16_t w = static_cast<uint16_t>((i * 37 + seed * 1021 + 1) & 0x7FFF);
    // This comes before bit 15 is set, so a generated word can become FFFE but not FFFF; only
    // first can bring in those marker values.
    if (w == 0x7FFF) w = 0x7FFE;
    if (i % 3 == 1) w = static_cast<uint16_t>(w | 0x8000);
    words[i] = w;
  }
  // The copy does not grow words, so first must not be longer than count.
  std::copy(first.begin(), first.end(), words.begin());
  return words;
}

bytes stored_words(const std::vector<uint16_t>& words) {
  bytes out;
  for (uint16_t w : words) {
    out.push_back(static_cast<uint8_t>(w >> 8));
    out.push_back(static_cast<uint8_t>(w));
  }
  return out;
}

// Red is in the lowest five bits, then green, then blue; bit 15 has no effect. 8001 gives red 8
// and 8400 gives blue 8, and a full field gives 248.
rgb colour_of(uint16_t word) {
  return rgb{static_cast<uint8_t>((word & 0x1F) << 3),
             static_cast<uint8_t>((word >> 5 & 0x1F) << 3),
             static_cast<uint8_t>((word >> 10 & 0x1F) << 3)};
}

std::vector<rgb> colours(const std::vector<uint16_t>& words, size_t from, size_t count) {
  std::vector<rgb> out;
  for (size_t i = 0; i < count; ++i) out.push_back(colour_of(words.at(from + i)));
  return out;
}

bytes table_bytes(const std::vector<uint16_t>& words, size_t from, size_t count) {
  bytes out;
  for (const rgb& c : colours(words, from, count)) {
    out.insert(out.end(), {c.b, c.g, c.r, 0});
  }
  return out;
}

picture render(const tile_screen& screen, const std::vector<rgb>& table) {
  // The bounds start inside out, so a screen without any non-empty place leaves left > right and
  // yields a picture of size 0.
  uint32_t left = screen.columns, right = 0, top = screen.rows, bottom = 0;
  for (uint32_t r = 0; r < screen.rows; ++r) {
    for (uint32_t c = 0; c < screen.columns; ++c) {
      const place& p = screen.places[size_t{r} * screen.columns + c];
      // A mirrored unit 0 is not an empty place: it widens the rectangle although its dots are
      // blank.
      if (p.unit == 0 && p.mirror == flip::none) continue;
      left = std::min(left, c);
      right = std::max(right, c);
      top = std::min(top, r);
      bottom = std::max(bottom, r);
    }
  }
  picture out;
  if (left > right) return out;
  out.width = (right - left + 1) * 16;
  out.height = (bottom - top + 1) * 16;
  out.pixels.resize(size_t{out.width} * out.height);
  const character blank{};
  for (uint32_t r = top; r <= bottom; ++r) {
    for (uint32_t c = left; c <= right; ++c) {
      const place& p = screen.places[size_t{r} * screen.columns + c];
      const auto found = screen.characters.find(p.unit);
      const character& ch = found == screen.characters.end() ? blank : found->second;
      for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
          uint8_t dot = ch.dot[y][x];
          if (p.mirror == flip::horizontal) dot = ch.dot[y][15 - x];
          if (p.mirror == flip::vertical) dot = ch.dot[15 - y][x];
          // In RESULT1 the rectangle starts at column 30, row 1 and is 64 dots wide, so the place
          // at column 32, row 4 begins at 48 * 64 + 32 = 3104.
          const size_t at = size_t{(r - top) * 16 + y} * out.width + (c - left) * 16 + x;
          out.pixels[at] = table.at(dot);
        }
      }
    }
  }
  return out;
}

picture raw_picture(const bytes& dots, size_t offset, uint32_t width, uint32_t height,
                    const std::vector<rgb>& table, int bits) {
  picture out{width, height, {}};
  for (size_t i = 0; i < size_t{width} * height; ++i) {
    // At 4 bits dot 7 is the low half of byte 3. Dots are counted through the whole picture, so
    // rows are not padded and an odd width lets a row start in mid-byte.
    const uint8_t byte = dots.at(offset + i * bits / 8);
    out.pixels.push_back(table.at(bits == 8 ? byte : i % 2 == 0 ? byte >> 4 : byte & 0x0F));
  }
  return out;
}

bytes prs_block(const bytes& data) {
  // The buffer is given the compressor's bound for this length first and is cut to the bytes
  // really written afterwards.
  bytes out(enc_prs_bound(data.size()));
  size_t written = 0;
  if (enc_prs(data.data(), data.size(), out.data(), out.size(), &written) != RES_OK)
    throw std::runtime_error("enc_prs failed");
  out.resize(written);
  return out;
}

bytes literal_block(const bytes& data) {
  bytes out;
  // The control byte is kept as an index because out may reallocate as it grows. Starting with
  // used at 8 makes the first bit open a control byte.
  size_t control = 0;
  int used = 8;
  // A control byte is started when a bit is needed, so that each item's data
  // bytes follow the control byte that holds its last bit.
  auto bit = [&](int b) {
    if (used == 8) {
      control = out.size();
      out.push_back(0);
      used = 0;
    }
    if (b != 0) out[control] = static_cast<uint8_t>(out[control] | 1 << used);
    ++used;
  };
  for (uint8_t b : data) {
    bit(1);
    out.push_back(b);
  }
  // Bits 0 and 1 followed by two zero bytes end the block. After exactly eight literals they open
  // a new control byte, so the block closes with 02 00 00.
  bit(0);
  bit(1);
  out.insert(out.end(), {0, 0});
  return out;
}

// Never shrinks data, and fills a gap before at with zeros. Callers that need a fixed size
// therefore resize again after it.
void put(bytes& data, size_t at, const bytes& what) {
  if (data.size() < at + what.size()) data.resize(at + what.size());
  std::copy(what.begin(), what.end(), data.begin() + static_cast<ptrdiff_t>(at));
}

bytes common_dat(const bytes& ending_window, const bytes& menu_window) {
  bytes out(kMenuWindowOffset + kMenuWindowSize, 0);
  put(out, kEndingWindowOffset, ending_window);
  put(out, kMenuWindowOffset, menu_window);
  return out;
}

void disc::write(const std::filesystem::path& folder) const {
  for (const auto& [name, data] : files) testing_support::write_file(folder / name, data);
}

void sample::pack_save_maps() {
  // Eight literals are needed to make the first control byte FF; with only the first four, the end
  // bits would share that byte and it would be 2F.
  save_blocks = {literal_block({0x04, 0x1A, 0x04, 0x00, 0x5A, 0x5A, 0x5A, 0x5A}),
                 prs_block(map_bytes(save[0])), prs_block(map_bytes(save[1]))};
}

bytes sample::save_data() const {
  bytes out;
  // The blocks follow each other with no length or padding between them.
  for (const bytes& block : save_blocks) out.insert(out.end(), block.begin(), block.end());
  out.resize(out.size() + 24, 0);
  const bytes words = stored_words(save_palette);
  out.insert(out.end(), words.begin(), words.end());
  return out;
}

bytes sample::ending_window() const {
  bytes window(kEndingWindowSize, 0);
  put(window, ending_at, stored_words(full.at("ENDING").palette));
  window.resize(kEndingWindowSize);
  return window;
}

bytes sample::menu_window() const {
  bytes window(kMenuWindowSize, 0);
  put(window, menubk2_at, stored_words(menubk2_palette));
  // Written after the MENUBK2 palette, so the save data wins if a test moves the two onto each
  // other.
  put(window, save_at, save_data());
  window.resize(kMenuWindowSize);
  return window;
}

disc sample::build() const {
  disc d;
  auto add_set = [&](const std::string& base, const std::vector<std::string>& names, size_t at) {
    bytes prg(prg_size, 0);
    // A palette of 256 words takes 512 bytes, so the set lies back to back in the order of names:
    // RESULT3 is at 1000 + 2 * 512 = 2024.
    for (size_t i = 0; i < names.size(); ++i)
      put(prg, at + 512 * i, stored_words(full.at(names[i]).palette));
    prg.resize(prg_size);
    d.files[base + ".PRG"] = prg;
  };
  add_set("RESULT", {"RESULT1", "RESULT2", "RESULT3", "RESULT4"}, result_set_at);
  add_set("CHANGE", {"CHANGE1", "CHANGE2", "CHANGE3", "CHANGE4"}, change_set_at);
  add_set("TITLE", {"TITLEE", "TITLEJ"}, title_set_at);
  // An entry added to full under a new name gets its PNB and SCB files here, but its palette is
  // stored only if a list above or ending_window names it.
  for (const auto& [name, picture] : full) {
    d.files[name + ".PNB"] = pnb_file(picture.screen);
    d.files[name + ".SCB"] = character_data({&picture.screen});
  }

  bytes prg(menuen_prg_size, 0);
  put(prg, menuen_at, stored_words(menuen_palette));
  prg.resize(menuen_prg_size);
  d.files["MENUEN.PRG"] = prg;
  bytes bin(155904, 0);
  put(bin, 0, map_bytes(menuen[0]));
  put(bin, 1024, map_bytes(menuen[1]));
  put(bin, 2048, bytes(1024, 0xEE));  // not used by the job
  // Two maps and the filler take 3 * 1024 bytes, and 3072 + 152832 gives exactly the 155904 bytes
  // of the file.
  put(bin, 3072, character_data({&menuen[0], &menuen[1]}, 152832));
  d.files["MENUEN.BIN"] = bin;
  d.files["MENUEN.CGB"] = menuen_cgb;

  bin.assign(90112, 0);
  put(bin, 0, map_bytes(menubk2[0]));
  put(bin, 1024, map_bytes(menubk2[1]));
  put(bin, 2048, character_data({&menubk2[0], &menubk2[1]}, 88064));
  d.files["MENUBK2.BIN"] = bin;

  d.files["SAVE.SCB"] = character_data({&save[0], &save[1]}, 105728);
  d.files["SAVE.CGB"] = save_cgb;
  d.files["COMMON.DAT"] = common_dat(ending_window(), menu_window());
  return d;
}

sample make_sample() {
  sample s;
  auto full = [&](const std::string& name, int mode, uint32_t column, uint32_t row, uint32_t width,
                  uint32_t height, uint32_t seed, std::vector<uint16_t> first) {
    full_picture p{make_screen(64, 32, mode), palette(256, seed, first)};
    p.screen.fill(column, row, width, height);
    s.full[name] = p;
    // The pointer stays good while more pictures are added, since std::map does not move its
    // elements.
    return &s.full[name].screen;
  };
  // Straddles the two PNB pages, keeps an empty place inside and shows a
  // character mirrored top to bottom (its number lies beyond the SCB data).
  tile_screen* r1 = full("RESULT1", 4, 30, 1, 4, 3, 1, {0xFFFF});
  // Empties the place that fill gave unit 6; the character itself stays in the data.
  r1->put(31, 2, 0);
  r1->put(32, 4, 771, flip::vertical);
  full("RESULT2", 8, 0, 0, 3, 2, 2, {0xFFFF});    // top-left corner
  full("RESULT3", 4, 60, 29, 4, 3, 3, {0xFFFF});  // bottom-right corner
  full("RESULT4", 8, 20, 10, 5, 4, 4, {0xFFFF});
  // For i = 2 this is CHANGE3: mode 8, 5 x 4 places from column 19, row 13, palette seed 12.
  for (uint32_t i = 0; i < 4; ++i) {
    full("CHANGE" + std::to_string(i + 1), i % 2 == 0 ? 8 : 4, 5 + i * 7, 3 + i * 5, 3 + i, 2 + i,
         10 + i, {0xFFFF});
  }
  full("TITLEE", 8, 28, 14, 8, 4, 20, {0xFFFF});
  full("TITLEJ", 4, 2, 20, 6, 2, 21, {0xFFFF});
  // Columns 31 and 32 put one character on each PNB page.
  full("ENDING", 8, 31, 0, 2, 1, 22, {0xFFFF, 0x7FFF});

  // MENUEN: map 2 fills all 32 x 16 places at mode 8 (the largest picture the
  // limit lets through); map 1 mirrors two characters: unit 180 + 1024 lies
  // beyond the 1194 units of character data, 2048 + 6 too.
  for (tile_screen& m : s.menuen) m = make_screen(32, 16, 8);
  s.menuen[0].fill(4, 2, 6, 3);
  s.menuen[0].put(12, 3, 180, flip::horizontal);
  s.menuen[0].put(5, 6, 6, flip::vertical);
  // This map has no empty place, so the unit 0 that makes base the lowest number of the pair comes
  // from map 1.
  s.menuen[1].fill(0, 0, 32, 16);
  s.menuen_palette = palette(512, 30, {0x8000, 0x8000, 0x8001, 0x8400});
  s.menuen_cgb.resize(7040);
  // i * 13 alone would repeat every 256 bytes; adding i / 48 breaks the repeat.
  for (size_t i = 0; i < s.menuen_cgb.size(); ++i)
    s.menuen_cgb[i] = static_cast<uint8_t>(i * 13 + i / 48);

  // MENUBK2 at mode 4: map 1 is stored in bank 3, which the job clears.
  for (tile_screen& m : s.menubk2) m = make_screen(32, 16, 4);
  s.menubk2[0].bank = 3;
  s.menubk2[0].fill(0, 0, 5, 3);
  // The file has 88064 / 128 = 688 units of character data, so 5 + 1024 and 9 + 2048 both lie
  // beyond it.
  s.menubk2[0].put(6, 1, 5, flip::horizontal);
  s.menubk2[0].put(7, 2, 9, flip::vertical);
  s.menubk2[1].fill(10, 5, 8, 6);
  s.menubk2_palette = palette(512, 40, {0xFFFF, 0x8000, 0x8001, 0x8400});

  // SAVE: map 1 at mode 4, map 2 at mode 8, on characters that do not overlap
  // (map 2's empty character takes units 0 and 1).
  s.save[0] = make_screen(32, 16, 4);
  s.save[0].fill(2, 2, 10, 4, 3);
  s.save[0].put(13, 3, 7, flip::horizontal);
  s.save[1] = make_screen(32, 16, 8);
  // Units 200 to 222 fill two rows of six from column 20, row 9. The mirrored character in row 12
  // leaves row 11 empty inside the picture.
  for (uint32_t i = 0; i < 12; ++i)
    s.save[1].put(20 + i % 6, 9 + i / 6, static_cast<uint16_t>(200 + 2 * i));
  s.save[1].put(21, 12, 300, flip::vertical);
  // Has to follow the last change to the two maps, as it packs them as they are now.
  s.pack_save_maps();
  s.save_palette = palette(256, 50);
  s.save_cgb.resize(13152);
  for (size_t i = 0; i < s.save_cgb.size(); ++i)
    s.save_cgb[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return s;
}

}  // namespace disc_fixture
