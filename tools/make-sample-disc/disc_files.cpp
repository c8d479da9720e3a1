// The game files of the sample disc, laid out at the offsets and behind the
// markers the extractor's jobs look for.
#include <cstring>
#include <exception>

#include "characters.h"
#include "design.h"
#include "prs/prs.h"
#include "sample_pictures.h"

namespace {

using bytes = std::vector<uint8_t>;

// Filler bytes from 1 to 125: never 0x00, 0x80 or 0xFF, so no marker and no
// palette start can appear in them by chance.
bytes filler(size_t size, uint32_t seed) {
  bytes out(size);
  for (size_t i = 0; i < size; ++i)
    out[i] = static_cast<uint8_t>((i * 29 + seed * 13 + (i >> 9)) % 125 + 1);
  return out;
}

void put_be16(bytes& out, size_t at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value >> 8);
  out[at + 1] = static_cast<uint8_t>(value);
}

void put_words(bytes& out, size_t at, const std::vector<uint16_t>& words) {
  for (size_t i = 0; i < words.size(); ++i) put_be16(out, at + 2 * i, words[i]);
}

void put_bytes(bytes& out, size_t at, const bytes& data) {
  std::memcpy(out.data() + at, data.data(), data.size());
}

// A pattern name map of columns x rows entries (native values), all naming
// the empty character until pictures are placed in it.
struct entry_map {
  uint32_t columns, rows;
  std::vector<uint16_t> entries;

  entry_map(uint32_t c, uint32_t r, uint16_t empty)
      : columns(c), rows(r), entries(size_t{c} * r, empty) {}

  // Places the picture's entries with their top-left corner at character (x, y).
  void place(const canvas& picture, const char_entries& cut, uint32_t x, uint32_t y, uint16_t bank,
             uint16_t base) {
    const uint32_t w = picture.width / 16, h = picture.height / 16;
    for (uint32_t j = 0; j < h; ++j)
      for (uint32_t i = 0; i < w; ++i)
        entries[size_t{y + j} * columns + x + i] =
            static_cast<uint16_t>(bank << 12 | (base + cut[size_t{j} * w + i]));
  }

  bytes stored() const {
    bytes out(entries.size() * 2);
    for (size_t i = 0; i < entries.size(); ++i) put_be16(out, 2 * i, entries[i]);
    return out;
  }
};

// The bits per dot the extractor infers from the finest step among the
// character numbers of the maps.
uint16_t inferred_mode(const std::vector<const entry_map*>& maps) {
  uint16_t all = 0;
  for (const entry_map* m : maps)
    for (uint16_t e : m->entries) all |= e;
  if (all & 1) return 4;
  if (all & 2) return 8;
  if (all & 4) return 16;
  return 0;
}

struct builder {
  std::vector<sample_file>* files;
  std::string* error;

  void add(const std::string& name, bytes data) { files->push_back({name, std::move(data)}); }

  bool fail(const std::string& what) {
    *error = what;
    return false;
  }

  bool cut(const std::string& image, uint16_t base, char_store& store, char_entries* cut) {
    const picture_design& d = design_of(image);
    if (!cut_characters(d.dots, d.bits, 0xFFFu - base, store, cut, error))
      return fail(image + ": " + *error);
    return true;
  }

  bool check_mode(const std::string& what, const std::vector<const entry_map*>& maps,
                  uint16_t bits) {
    if (inferred_mode(maps) != bits) return fail(what + ": the maps do not show their depth");
    return true;
  }

  // NAME.PNB and NAME.SCB of one full-screen picture: a 64 x 32 map stored as
  // two 32 x 32 pages (left half, right half), and its character data.
  bool screen(const std::string& image, uint16_t bank, uint16_t base, size_t scb_tail) {
    const picture_design& d = design_of(image);
    char_store store(360704);
    char_entries cut_entries;
    if (!cut(image, base, store, &cut_entries)) return false;
    entry_map map(64, 32, static_cast<uint16_t>(bank << 12 | base));
    const uint32_t w = d.dots.width / 16, h = d.dots.height / 16;
    map.place(d.dots, cut_entries, (64 - w) / 3, (32 - h) * 2 / 3, bank, base);
    if (!check_mode(image, {&map}, d.bits)) return false;

    bytes pnb(4096);
    for (uint32_t r = 0; r < 32; ++r)
      for (uint32_t c = 0; c < 64; ++c)
        put_be16(pnb, (c / 32) * 2048 + r * 64 + (c % 32) * 2, map.entries[r * 64 + c]);
    add(image + ".PNB", std::move(pnb));
    bytes scb = store.data;
    const bytes tail = filler(scb_tail, base);
    scb.insert(scb.end(), tail.begin(), tail.end());
    add(image + ".SCB", std::move(scb));
    return true;
  }

  // NAME.PRG: code-like filler with the palette set of the pictures at offset.
  void prg(const std::string& base_name, size_t size, size_t offset,
           const std::vector<std::string>& images) {
    bytes out = filler(size, static_cast<uint32_t>(offset));
    for (size_t i = 0; i < images.size(); ++i)
      put_words(out, offset + 512 * i, palette_words(images[i]));
    add(base_name + ".PRG", std::move(out));
  }

  bool palette_sets() {
    prg("RESULT", 6000, 1000, {"RESULT1", "RESULT2", "RESULT3", "RESULT4"});
    // The set ends exactly at the 7000 bytes the extractor reads.
    prg("CHANGE", 9000, 4952, {"CHANGE1", "CHANGE2", "CHANGE3", "CHANGE4"});
    prg("TITLE", 3000, 1500, {"TITLEE", "TITLEJ"});
    return screen("RESULT1", 3, 0x100, 0) && screen("RESULT2", 3, 0x040, 0) &&
           screen("RESULT3", 0, 0x011, 4096) && screen("RESULT4", 7, 0x100, 0) &&
           screen("CHANGE1", 0, 0x000, 0) && screen("CHANGE2", 1, 0x200, 512) &&
           screen("CHANGE3", 1, 0x002, 0) && screen("CHANGE4", 0, 0x080, 0) &&
           screen("TITLEE", 5, 0x010, 0) && screen("TITLEJ", 5, 0x035, 0) &&
           screen("ENDING", 0, 0x000, 0);
  }

  // MENUEN.PRG, MENUEN.BIN and MENUEN.CGB.
  bool menuen() {
    bytes prg = filler(12000, 4);
    const std::vector<uint16_t> palette = palette_words("MENUEN");
    put_words(prg, 901, {palette[0], palette[1], palette[2], palette[3]});  // odd: not taken
    put_words(prg, 2002, palette);
    add("MENUEN.PRG", std::move(prg));

    const uint16_t bank = 2, base = 0x200;
    const uint16_t empty = bank << 12 | base;
    char_store store(152832);
    char_entries one, two;
    if (!cut("MENUEN_1", base, store, &one) || !cut("MENUEN_2", base, store, &two)) return false;
    entry_map map1(32, 16, empty), map2(32, 16, empty);
    map1.place(design_of("MENUEN_1").dots, one, 3, 2, bank, base);
    map2.place(design_of("MENUEN_2").dots, two, 10, 5, bank, base);
    if (!check_mode("MENUEN", {&map1, &map2}, 8)) return false;

    bytes bin = filler(155904 + 4096, 5);
    put_bytes(bin, 0, map1.stored());
    put_bytes(bin, 1024, map2.stored());
    store.data.resize(152832, 0);
    put_bytes(bin, 3072, store.data);
    add("MENUEN.BIN", std::move(bin));

    bytes cgb;
    for (int k = 3; k <= 8; ++k) {
      const canvas& c = design_of("MENUEN_" + std::to_string(k)).dots;
      cgb.insert(cgb.end(), c.dots.begin(), c.dots.end());
    }
    add("MENUEN.CGB", std::move(cgb));
    return true;
  }

  // MENUBK2.BIN; its palette goes into the menu window.
  bool menubk2() {
    const uint16_t base = 0x080;
    char_store store(88064);
    char_entries one, two;
    if (!cut("MENUBK2_1", base, store, &one) || !cut("MENUBK2_2", base, store, &two)) return false;
    // Map 1 carries a bank in its stored entries, which the extractor clears.
    entry_map map1(32, 16, 0xF000 | base), map2(32, 16, base);
    map1.place(design_of("MENUBK2_1").dots, one, 0, 1, 0xF, base);
    map2.place(design_of("MENUBK2_2").dots, two, 2, 3, 0, base);
    entry_map cleared = map1;
    for (uint16_t& e : cleared.entries) e &= 0x0FFF;
    if (!check_mode("MENUBK2", {&cleared, &map2}, 4)) return false;

    bytes bin(90112, 0);
    put_bytes(bin, 0, map1.stored());
    put_bytes(bin, 1024, map2.stored());
    put_bytes(bin, 2048, store.data);
    add("MENUBK2.BIN", std::move(bin));
    return true;
  }

  bool compress(const bytes& data, bytes* block) {
    block->assign(enc_prs_bound(data.size()), 0);
    size_t written = 0;
    if (enc_prs(data.data(), data.size(), block->data(), block->size(), &written) != 0)
      return fail("cannot compress a block of the save screen");
    block->resize(written);
    return true;
  }

  // The save screen's PRS blocks: two of other lengths, map 1, one more of
  // another length, map 2. The first block starts with the SAVE marker
  // FF 04 1A 04: eight literals, the first three 04 1A 04.
  bool save_blocks(const entry_map& map1, const entry_map& map2, bytes* run) {
    bytes head = {0x04, 0x1A, 0x04, 0x52, 0x6B, 0x13, 0x9C, 0x27};
    for (char ch : std::string("SAVE SLOT 1 SAVE SLOT 2 SAVE SLOT 3 ")) head.push_back(ch);
    bytes long_block(2048), short_block(512), between(300);
    for (size_t i = 0; i < long_block.size(); ++i) long_block[i] = static_cast<uint8_t>(i * i >> 5);
    for (size_t i = 0; i < short_block.size(); ++i) short_block[i] = static_cast<uint8_t>(i / 7);
    for (size_t i = 0; i < between.size(); ++i) between[i] = static_cast<uint8_t>(i % 13 * 19);
    run->clear();
    for (const bytes* data : {&head, &long_block, &short_block}) {
      bytes block;
      if (!compress(*data, &block)) return false;
      run->insert(run->end(), block.begin(), block.end());
    }
    if (run->size() < 4 || (*run)[0] != 0xFF || (*run)[1] != 0x04 || (*run)[2] != 0x1A ||
        (*run)[3] != 0x04)
      return fail("the first save screen block does not start with its marker");
    for (const bytes& data : {map1.stored(), between, map2.stored()}) {
      bytes block;
      if (!compress(data, &block)) return false;
      run->insert(run->end(), block.begin(), block.end());
    }
    return true;
  }

  // SAVE.SCB and SAVE.CGB, and the save screen's blocks and palette for the
  // menu window. Each map is prepared alone, so each has its own base; both
  // name the empty character at unit 0.
  bool save(bytes* run) {
    const uint16_t bank1 = 6, base1 = 0x041, base2 = 0x100;
    char_store store(105728);
    char_entries one, two;
    if (!cut("SAVE_1", base1, store, &one) || !cut("SAVE_2", base2, store, &two)) return false;
    entry_map map1(32, 16, bank1 << 12 | base1), map2(32, 16, base2);
    map1.place(design_of("SAVE_1").dots, one, 4, 3, bank1, base1);
    map2.place(design_of("SAVE_2").dots, two, 8, 4, 0, base2);
    if (!check_mode("SAVE_1", {&map1}, 4) || !check_mode("SAVE_2", {&map2}, 8)) return false;
    store.data.resize(105728, 0);
    add("SAVE.SCB", store.data);

    bytes cgb;
    for (const char* image : {"SAVE_3", "SAVE_4"}) {
      const canvas& c = design_of(image).dots;
      cgb.insert(cgb.end(), c.dots.begin(), c.dots.end());
    }
    add("SAVE.CGB", std::move(cgb));
    return save_blocks(map1, map2, run);
  }

  // COMMON.DAT: the ending window (34560 to 37119) with the ending palette,
  // the menu window (51200 to 69631) with the MENUBK2 palette, the save
  // screen's blocks and the SAVE palette. Decoy markers at offsets the
  // searches skip come before each real one.
  bool common(const bytes& save_run) {
    bytes out = filler(73728, 9);
    const size_t ending = 34560;
    put_words(out, ending + 1002, {0xFFFF, 0x7FFF});
    put_words(out, ending + 1536, palette_words("ENDING"));

    const size_t window = 51200, window_size = 18432;
    const std::vector<uint16_t> menubk2 = palette_words("MENUBK2");
    bytes decoy(8);
    put_words(decoy, 0, {menubk2[0], menubk2[1], menubk2[2], menubk2[3]});
    put_bytes(out, window + 1001, decoy);
    put_words(out, window + 2050, menubk2);

    put_bytes(out, window + 6002, {0xFF, 0x04, 0x1A, 0x04});
    const size_t run_at = 6144;
    const size_t p = run_at + save_run.size();
    if (p + 24 + 512 > window_size) return fail("the save screen blocks overrun the menu window");
    put_bytes(out, window + run_at, save_run);
    put_words(out, window + p + 24, palette_words("SAVE"));
    add("COMMON.DAT", std::move(out));
    return true;
  }

  bool all() {
    bytes save_run;
    return palette_sets() && menuen() && menubk2() && save(&save_run) && common(save_run);
  }
};

}  // namespace

int sample_disc_files(std::vector<sample_file>* files, std::string* error) {
  files->clear();
  try {
    builder b{files, error};
    return b.all() ? 0 : -1;
  } catch (const std::exception& e) {
    *error = e.what();
    return -1;
  }
}
