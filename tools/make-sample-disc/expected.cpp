// The pictures as the extractor should write them: the drawn dots with the
// colour table each job builds from its palette.
#include <exception>

#include "design.h"
#include "sample_pictures.h"

namespace {

// Colour table entries (blue, green, red, 0) of count colour words from first.
std::vector<uint8_t> colour_table(const std::vector<uint16_t>& words, size_t first, size_t count) {
  // Reads words[first] to words[first + count - 1] without a range check, so the palette must be
  // long enough.
  std::vector<uint8_t> table;
  for (size_t i = first; i < first + count; ++i) {
    // Five bits per colour, red lowest; the shift by 3 scales 0..31 to 0..248. For example, 0x7C1F
    // gives blue 248, green 0, red 248.
    const uint16_t w = words[i];
    table.push_back(static_cast<uint8_t>((w >> 10 & 0x1F) << 3));
    table.push_back(static_cast<uint8_t>((w >> 5 & 0x1F) << 3));
    table.push_back(static_cast<uint8_t>((w & 0x1F) << 3));
    table.push_back(0);
  }
  return table;
}

void set_near_black(std::vector<uint8_t>& table) { table[0] = table[1] = table[2] = 1; }

sample_picture expected(const picture_design& d) {
  const std::string image = d.image;
  sample_picture p;
  p.file = image + ".BMP";
  p.width = d.dots.width;
  p.height = d.dots.height;
  p.bits = d.bits;
  p.indices = d.dots.dots;
  // 16 entries for 4 bits, 256 for 8.
  const size_t count = size_t{1} << d.bits;
  // rfind with position 0 can match only at the start, so this is a prefix test.
  if (image.rfind("MENUEN_", 0) == 0) {
    // Picture 1 from entry 0; the others from entry 256, which becomes 1, 1, 1.
    const bool first = image == "MENUEN_1";
    p.colour_table = colour_table(palette_words("MENUEN"), first ? 0 : 256, count);
    if (!first) set_near_black(p.colour_table);
  } else if (image.rfind("MENUBK2_", 0) == 0) {
    // Split like MENUEN, but entry 0 keeps its palette colour.
    p.colour_table = colour_table(palette_words("MENUBK2"), image == "MENUBK2_1" ? 0 : 256, count);
  } else if (image.rfind("SAVE_", 0) == 0) {
    p.colour_table = colour_table(palette_words("SAVE"), 0, count);
    set_near_black(p.colour_table);
  } else {
    // Any other picture has a palette under its own name.
    p.colour_table = colour_table(palette_words(image), 0, count);
  }
  return p;
}

}  // namespace

const std::vector<sample_picture>& sample_pictures() {
  // Built on the first call and kept, so the returned reference stays valid for later callers.
  static const std::vector<sample_picture> pictures = [] {
    std::vector<sample_picture> out;
    for (const picture_design& d : picture_designs()) out.push_back(expected(d));
    return out;
  }();
  return pictures;
}

std::vector<std::string> sample_group(int entry) {
  // Index of each entry's first picture, closed by the end index: entry 2 covers 4 to 7, entry 4
  // covers 11 to 24. These bounds depend on the order of picture_designs() and must change with
  // it.
  static const size_t kFirst[] = {0, 4, 8, 11, 25};
  std::vector<std::string> names;
  if (entry < 1 || entry > 4) return names;
  const std::vector<picture_design>& designs = picture_designs();
  for (size_t i = kFirst[entry - 1]; i < kFirst[entry]; ++i)
    names.push_back(std::string(designs[i].image) + ".BMP");
  return names;
}
