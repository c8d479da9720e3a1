/*
 * Draws shapes, colour ramps, rings, stars and text into a canvas of colour indices. Shapes, ramps
 * and text end in put, which drops dots outside the picture; rings, stars and reflect_down work
 * out places inside it and write through at directly. A later call overwrites an earlier one, so
 * the order of calls is the layering, and reflect_down copies only what has been drawn by then.
 */
#include "canvas.h"

#include <algorithm>
#include <cstdlib>

#include "font.h"

namespace {

void put(canvas& c, int x, int y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= static_cast<int>(c.width) || y >= static_cast<int>(c.height)) return;
  c.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) = colour;
}

// Colour first + k for position i of n, k spread evenly over count colours.
uint8_t ramp_colour(int i, int n, uint8_t first, uint8_t count) {
  // An n of 0 would divide by zero below. For i < n the result stays below first + count: with
  // first 4, count 12 and n 224, row 223 gives 4 + 2676 / 224 = 15.
  if (n <= 1 || count <= 1) return first;
  return static_cast<uint8_t>(first + i * count / n);
}

}  // namespace

void fill_rect(canvas& c, int x, int y, int w, int h, uint8_t colour) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) put(c, i, j, colour);
}

void frame_rect(canvas& c, int x, int y, int w, int h, int thickness, uint8_t colour) {
  fill_rect(c, x, y, w, thickness, colour);
  fill_rect(c, x, y + h - thickness, w, thickness, colour);
  fill_rect(c, x, y, thickness, h, colour);
  fill_rect(c, x + w - thickness, y, thickness, h, colour);
}

void checkerboard(canvas& c, int x, int y, int w, int h, int cell, uint8_t first, uint8_t second) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) put(c, x + i, y + j, ((i / cell + j / cell) % 2) ? second : first);
}

void fill_disc(canvas& c, int cx, int cy, int radius, uint8_t colour) {
  // Centred between dots cx - 1 and cx, so that the disc is symmetric about cx.
  for (int j = -radius; j < radius; ++j)
    for (int i = -radius; i < radius; ++i) {
      // Doubled distances keep the dot centres in whole numbers. With radius 8 the limit is 256:
      // dot (7, 2) gives 225 + 25 = 250 and is drawn, (7, 3) gives 274 and is not.
      const int dx = 2 * i + 1, dy = 2 * j + 1;
      if (dx * dx + dy * dy <= 4 * radius * radius) put(c, cx + i, cy + j, colour);
    }
}

void fill_diamond(canvas& c, int cx, int cy, int radius, uint8_t colour) {
  for (int j = -radius; j < radius; ++j)
    for (int i = -radius; i < radius; ++i) {
      const int dx = 2 * i + 1, dy = 2 * j + 1;
      if (std::abs(dx) + std::abs(dy) <= 2 * radius) put(c, cx + i, cy + j, colour);
    }
}

void fill_triangle(canvas& c, int x, int y, int size, uint8_t colour) {
  // Row j spans a width growing from the apex, symmetric about x + size / 2.
  for (int j = 0; j < size; ++j) {
    const int half = (j + 1) / 2;
    fill_rect(c, x + size / 2 - half, y + j, 2 * half, 1, colour);
  }
}

void vertical_ramp(canvas& c, int x, int y, int w, int h, uint8_t first, uint8_t count) {
  for (int j = 0; j < h; ++j) fill_rect(c, x, y + j, w, 1, ramp_colour(j, h, first, count));
}

void horizontal_ramp(canvas& c, int x, int y, int w, int h, uint8_t first, uint8_t count) {
  for (int i = 0; i < w; ++i) fill_rect(c, x + i, y, 1, h, ramp_colour(i, w, first, count));
}

void rings(canvas& c, int cx, int cy, int spacing, uint8_t first, uint8_t count) {
  for (uint32_t y = 0; y < c.height; ++y)
    for (uint32_t x = 0; x < c.width; ++x) {
      // r ends as the distance rounded down, without a square root: for x - cx = 5 in row cy, 121
      // + 1 = 122 lies between 4 * 25 and 4 * 36, so r is 5.
      const int dx = 2 * (static_cast<int>(x) - cx) + 1, dy = 2 * (static_cast<int>(y) - cy) + 1;
      int r = 0;
      while ((r + 1) * (r + 1) * 4 <= dx * dx + dy * dy) ++r;
      c.at(x, y) = static_cast<uint8_t>(first + (r / spacing) % count);
    }
}

void stars(canvas& c, uint32_t seed, int count, uint8_t colour) {
  uint32_t state = seed;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  for (int i = 0; i < count; ++i) {
    // Two statements fix that x takes the first number and y the second; as arguments of one call
    // their order would be unspecified, and a seed could give other stars.
    const uint32_t x = next() % c.width;
    const uint32_t y = next() % c.height;
    c.at(x, y) = colour;
  }
}

void reflect_down(canvas& c) {
  for (uint32_t y = 0; y < c.height / 2; ++y)
    for (uint32_t x = 0; x < c.width; ++x) c.at(x, c.height - 1 - y) = c.at(x, y);
}

int text_width(const std::string& text, int scale) {
  if (text.empty()) return 0;
  return static_cast<int>(text.size()) * (kGlyphWidth + 1) * scale - scale;
}

int text_height(int scale) { return kGlyphHeight * scale; }

void draw_text(canvas& c, int x, int y, const std::string& text, int scale, uint8_t colour,
               uint8_t shadow) {
  // The shadows of the whole text go down before any letter, so no shadow covers the ink of a
  // neighbour.
  for (int pass = 0; pass < 2; ++pass) {
    const int offset = pass == 0 ? scale : 0;
    const uint8_t ink = pass == 0 ? shadow : colour;
    for (size_t k = 0; k < text.size(); ++k) {
      const uint8_t* rows = glyph_rows(text[k]);
      const int left = x + static_cast<int>(k) * (kGlyphWidth + 1) * scale + offset;
      for (int j = 0; j < kGlyphHeight; ++j)
        for (int i = 0; i < kGlyphWidth; ++i)
          if (rows[j] & (0x10 >> i))
            fill_rect(c, left + i * scale, y + offset + j * scale, scale, scale, ink);
    }
  }
}

void draw_text_centred(canvas& c, int y, const std::string& text, int scale, uint8_t colour,
                       uint8_t shadow) {
  const int x = (static_cast<int>(c.width) - text_width(text, scale)) / 2;
  draw_text(c, x, y, text, scale, colour, shadow);
}
