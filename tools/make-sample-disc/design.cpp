/*
 * Draws the sample pictures from one table and makes the colour words they are shown in. Each row
 * of kLayouts names a size, a depth, a drawing function and a seed; picture_designs runs them all
 * on its first call and keeps the canvases. palette_words takes its seeds from the same table,
 * then overwrites a few words with fixed values. The indices the drawers use and the slots
 * palette_256 fills must agree, so a change to one side needs the other.
 */
#include "design.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "font.h"

namespace {

// Declared ahead because drawer takes a layout and layout holds a drawer.
struct layout;
using drawer = void (*)(canvas&, const layout&);

// image is both the key for lookups and the text drawn on the picture. The seed varies the drawing
// in some drawers and the colours in palette_256.
struct layout {
  const char* image;
  uint32_t width, height;
  uint16_t bits;
  drawer draw;
  uint32_t seed;
};

// Text, shadow and frame take indices 1 to 3 (unless inks_of says otherwise);
// accents count from 4, inside the ramp at 4 bits per dot.
constexpr uint8_t kAccent = 4;

struct inks {
  uint8_t text, shadow, frame;
};

// Where a palette's first words are its marker (dark colours), the text takes
// the bright end of the ramp instead.
inks inks_of(const layout& l) {
  // As a std::string, the name is compared by its letters and not by its address. MENUEN_2 and
  // MENUBK2_2 keep the usual inks, since their colours start at word 256, past the marker.
  const std::string image = l.image;
  if (image == "MENUEN_1" || image == "MENUBK2_1") return {15, 1, 6};
  return {1, 2, 3};
}

struct ramp {
  uint8_t first, count;
};
// Both ramps end at the last index of their depth, 4 + 12 = 16 and 16 + 240 = 256, and match the
// slots that palette_256 fills with its two ramps.
ramp ramp_of(uint16_t bits) { return bits == 4 ? ramp{4, 12} : ramp{16, 240}; }

int align16(int v) { return v / 16 * 16; }

// The largest scale (up to max) at which text fits in width.
int fit_scale(const std::string& text, int width, int max) {
  // Scale 1 is returned even if the text is still too wide, and drawing then clips it. RESULT4 has
  // 240 dots for its name: scale 6 needs 246, so it gets 5.
  int scale = max;
  while (scale > 1 && text_width(text, scale) > width) --scale;
  return scale;
}

void draw_name(canvas& c, const std::string& name, int y, int max_scale, const inks& ink) {
  const int scale = fit_scale(name, static_cast<int>(c.width) - 16, max_scale);
  draw_text_centred(c, y, name, scale, ink.text, ink.shadow);
}

void draw_screen(canvas& c, const layout& l) {
  const inks ink = inks_of(l);
  const ramp r = ramp_of(l.bits);
  const int w = static_cast<int>(c.width), h = static_cast<int>(c.height);
  vertical_ramp(c, 0, 0, w, h, r.first, r.count);
  stars(c, l.seed, w * h / 900, ink.text);
  // A checkerboard band on character bounds, and shapes centred on them.
  const int band = align16(h * 5 / 8);
  // Each cell fills exactly one 16 x 16 character, so the band adds few distinct characters to the
  // store. At height 224, band is 140 rounded down to 128.
  checkerboard(c, 0, band, w, 32, 16, kAccent, static_cast<uint8_t>(kAccent + 5));
  const int shapes_y = align16(band + 32 + (h - band - 32) / 2);
  // A multiple of 8 from 8 to 16 that keeps the shapes below the band: for height 160 the band
  // starts at 96, and 24 / 2 = 12 rounds down to 8.
  const int radius = std::min(16, std::max(8, (h - band - 40) / 2 / 8 * 8));
  const int step = align16(w / 4);
  fill_disc(c, step, shapes_y, radius, static_cast<uint8_t>(kAccent + 2));
  fill_diamond(c, 2 * step, shapes_y, radius, static_cast<uint8_t>(kAccent + 7));
  fill_triangle(c, 3 * step - radius, shapes_y - radius, 2 * radius,
                static_cast<uint8_t>(kAccent + 9));
  draw_name(c, l.image, std::max(8, h / 6), 6, ink);
  frame_rect(c, 0, 0, w, h, 2, ink.frame);
}

void draw_rings(canvas& c, const layout& l) {
  const inks ink = inks_of(l);
  const ramp r = ramp_of(l.bits);
  const int w = static_cast<int>(c.width), h = static_cast<int>(c.height);
  const uint8_t count = static_cast<uint8_t>(l.bits == 4 ? r.count : 24);
  // At 8 bits the 24 ring colours start at 16 to 215, so the last is at most 238 and cannot wrap.
  // Seed 2 gives 16 + 74 = 90.
  const uint8_t first = static_cast<uint8_t>(r.first + (l.bits == 4 ? 0 : (l.seed * 37) % 200));
  rings(c, align16(w / 2), align16(h / 2), l.bits == 4 ? 5 : 3, first, count);
  const int scale = fit_scale(l.image, w - 16, 4);
  // Adding 15 before align16 rounds up to whole characters: at scale 4 the text and its margin
  // take 28 + 8 = 36 rows, and the band gets 48.
  const int band_y = 16, band_h = align16(text_height(scale) + 2 * scale + 15);
  fill_rect(c, 16, band_y, w - 32, band_h, ink.shadow);
  // The band already has the shadow colour, so the text's shadow takes the frame colour to stay
  // visible.
  draw_text_centred(c, band_y + (band_h - text_height(scale)) / 2, l.image, scale, ink.text,
                    ink.frame);
  frame_rect(c, 0, 0, w, h, 3, ink.frame);
}

void draw_tiles(canvas& c, const layout& l) {
  const inks ink = inks_of(l);
  const int w = static_cast<int>(c.width), h = static_cast<int>(c.height);
  checkerboard(c, 0, 0, w, h, 32, static_cast<uint8_t>(kAccent + 1),
               static_cast<uint8_t>(kAccent + 6));
  for (int y = 16; y < h; y += 32)
    for (int x = 16; x < w; x += 32)
      fill_diamond(c, x, y, 10, static_cast<uint8_t>(((x + y) / 32) % 2 ? kAccent + 3 : ink.text));
  const int scale = fit_scale(l.image, w - 32, 3);
  const int band_y = align16(h / 2 - 16), band_h = align16(text_height(scale) + 2 * scale + 15);
  fill_rect(c, 0, band_y, w, band_h, ink.shadow);
  draw_text_centred(c, band_y + (band_h - text_height(scale)) / 2, l.image, scale, ink.text,
                    ink.frame);
  frame_rect(c, 0, 0, w, h, 1, ink.frame);
}

void draw_reflect(canvas& c, const layout& l) {
  const inks ink = inks_of(l);
  const ramp r = ramp_of(l.bits);
  const int w = static_cast<int>(c.width), h = static_cast<int>(c.height);
  vertical_ramp(c, 0, 0, w, h / 2, r.first, r.count);
  fill_disc(c, align16(w * 3 / 4), align16(h / 6), 32, static_cast<uint8_t>(kAccent + 1));
  // The triangles are 128 rows high but start 96 above the middle. Their last 32 rows fall in the
  // lower half, where reflect_down overwrites them with the mirrored picture.
  for (int x = 0; x < w; x += 128)
    fill_triangle(c, x, h / 2 - 96, 128, static_cast<uint8_t>(kAccent + 8));
  draw_name(c, l.image, h / 6, 5, ink);
  reflect_down(c);
  frame_rect(c, 0, 0, w, h, 2, ink.frame);
}

void draw_icon(canvas& c, const layout& l) {
  const inks ink = inks_of(l);
  const int w = static_cast<int>(c.width), h = static_cast<int>(c.height);
  // The highest index is 16 + 159 + 63 = 238, so this drawer suits only pictures of 8 bits per
  // dot.
  horizontal_ramp(c, 0, 0, w, h, static_cast<uint8_t>(16 + (l.seed * 23) % 160), 64);
  frame_rect(c, 0, 0, w, h, 1, ink.frame);
  const std::string name = l.image;
  if (text_width(name, 1) <= w - 2) {
    draw_text_centred(c, (h - kGlyphHeight) / 2, name, 1, ink.text, ink.shadow);
  } else {
    // Too wide for one line: the name in two.
    const size_t half = (name.size() + 1) / 2;
    // An odd letter goes to the upper line. MENUEN_4 needs 47 dots but has 30, so it becomes MENU
    // at row 7 and EN_4 at row 18.
    draw_text_centred(c, h / 2 - kGlyphHeight - 2, name.substr(0, half), 1, ink.text, ink.shadow);
    draw_text_centred(c, h / 2 + 2, name.substr(half), 1, ink.text, ink.shadow);
  }
}

// Pictures that are cut into characters need sides in multiples of 16, because cut_characters
// ignores a remainder. Those of draw_icon are stored dot by dot and may have any size.
constexpr layout kLayouts[] = {
    {"RESULT1", 320, 224, 4, draw_screen, 1},   {"RESULT2", 384, 256, 8, draw_rings, 2},
    {"RESULT3", 1024, 128, 4, draw_tiles, 3},   {"RESULT4", 256, 256, 8, draw_screen, 4},
    {"CHANGE1", 640, 448, 8, draw_screen, 5},   {"CHANGE2", 480, 320, 4, draw_rings, 6},
    {"CHANGE3", 320, 240, 8, draw_tiles, 7},    {"CHANGE4", 512, 384, 4, draw_reflect, 8},
    {"TITLEE", 640, 400, 8, draw_screen, 9},    {"TITLEJ", 640, 384, 4, draw_reflect, 10},
    {"ENDING", 704, 512, 8, draw_rings, 11},    {"MENUEN_1", 384, 192, 8, draw_screen, 12},
    {"MENUEN_2", 256, 128, 8, draw_rings, 13},  {"MENUEN_3", 48, 40, 8, draw_icon, 14},
    {"MENUEN_4", 32, 32, 8, draw_icon, 15},     {"MENUEN_5", 32, 32, 8, draw_icon, 16},
    {"MENUEN_6", 32, 32, 8, draw_icon, 17},     {"MENUEN_7", 32, 32, 8, draw_icon, 18},
    {"MENUEN_8", 32, 32, 8, draw_icon, 19},     {"MENUBK2_1", 512, 224, 4, draw_tiles, 20},
    {"MENUBK2_2", 448, 192, 4, draw_rings, 21}, {"SAVE_1", 384, 160, 4, draw_screen, 22},
    {"SAVE_2", 256, 128, 8, draw_rings, 23},    {"SAVE_3", 256, 47, 8, draw_icon, 24},
    {"SAVE_4", 40, 28, 8, draw_icon, 25},
};

// Colour words: bits 14-10 blue, 9-5 green, 4-0 red.
uint16_t word(int r, int g, int b) { return static_cast<uint16_t>(b << 10 | g << 5 | r); }

// Each part must stay within 0 to 31: word does not mask, so a larger value would spill into the
// next colour.
struct rgb5 {
  int r, g, b;
};
constexpr rgb5 kHues[] = {{31, 6, 4},  {30, 20, 2}, {24, 28, 4}, {4, 26, 8},
                          {3, 24, 26}, {4, 10, 30}, {18, 6, 28}, {28, 6, 20}};

rgb5 hue(uint32_t k) { return kHues[k % 8]; }

uint16_t mix(rgb5 a, rgb5 b, int i, int n) {
  // Dividing by n - 1 makes i = 0 give a and i = n - 1 give b exactly; n must be at least 2. From
  // 31 to 4 at step 5 of 12: 31 - 135 / 11 = 19.
  auto lerp = [&](int x, int y) { return x + (y - x) * i / (n - 1); };
  return word(lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b));
}

// 256 colour words: text, shadow and frame colours, a 12-step ramp for
// pictures of 4 bits per dot and a 240-step ramp for those of 8.
std::vector<uint16_t> palette_256(uint32_t seed) {
  std::vector<uint16_t> w(256);
  w[0] = word(31, 31, 31);
  w[1] = word(31, 31, 24 + static_cast<int>(seed % 8));
  w[2] = word(2, 2, 4 + static_cast<int>(seed % 8));
  w[3] = word(static_cast<int>(seed * 5 % 32), 20, static_cast<int>(31 - seed * 3 % 32));
  for (int i = 0; i < 12; ++i) w[4 + i] = mix(hue(seed), hue(seed + 3), i, 12);
  const rgb5 dark{2, 2, 6};
  for (int i = 0; i < 120; ++i) w[16 + i] = mix(dark, hue(seed + 1), i, 120);
  // This half starts at the hue where the previous one ended, so words 135 and 136 are equal and
  // the ramp has no jump.
  for (int i = 0; i < 120; ++i) w[136 + i] = mix(hue(seed + 1), hue(seed + 5), i, 120);
  return w;
}

uint32_t seed_of(const std::string& image) {
  for (const layout& l : kLayouts)
    if (image == l.image) return l.seed;
  throw std::logic_error("no picture " + image);
}

}  // namespace

const std::vector<picture_design>& picture_designs() {
  // Built once and never changed afterwards, so the references that this function and design_of
  // return stay valid until the program ends.
  static const std::vector<picture_design> designs = [] {
    std::vector<picture_design> out;
    for (const layout& l : kLayouts) {
      canvas c(l.width, l.height);
      l.draw(c, l);
      out.push_back({l.image, l.bits, std::move(c)});
    }
    return out;
  }();
  return designs;
}

const picture_design& design_of(const std::string& image) {
  for (const picture_design& d : picture_designs())
    if (image == d.image) return d;
  throw std::logic_error("no picture " + image);
}

std::vector<uint16_t> palette_words(const std::string& name) {
  if (name == "ENDING") {
    std::vector<uint16_t> w = palette_256(seed_of(name));
    w[0] = 0xFFFF;  // the marker FF FF 7F FF
    w[1] = 0x7FFF;
    return w;
  }
  if (name == "MENUEN" || name == "MENUBK2") {
    const bool menuen = name == "MENUEN";
    std::vector<uint16_t> w = palette_256(seed_of(menuen ? "MENUEN_1" : "MENUBK2_1"));
    const std::vector<uint16_t> second = palette_256(seed_of(menuen ? "MENUEN_2" : "MENUBK2_2"));
    // The second palette must be appended before word 256 is set below, as w holds only 256 words
    // until then.
    w.insert(w.end(), second.begin(), second.end());
    // The marker: the first four words.
    w[0] = menuen ? 0x8000 : 0xFFFF;
    w[1] = 0x8000;
    w[2] = 0x8001;
    w[3] = 0x8400;
    w[256] = word(31, 0, 31);  // shown as blue 1, green 1, red 1 in pictures 2 to 8
    return w;
  }
  if (name == "SAVE") {
    std::vector<uint16_t> w = palette_256(seed_of("SAVE_1"));
    w[0] = word(0, 31, 0);  // shown as blue 1, green 1, red 1
    return w;
  }
  std::vector<uint16_t> w = palette_256(seed_of(name));
  // The colour stays white: word(31, 31, 31) is 0x7FFF, and only the top bit, outside the three
  // colour fields, is added.
  w[0] = 0xFFFF;  // each palette of a PRG set starts with FF FF
  return w;
}
