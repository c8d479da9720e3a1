// An indexed picture in memory and the few drawing operations the sample
// pictures are made of.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct canvas {
  canvas(uint32_t w, uint32_t h) : width(w), height(h), dots(size_t{w} * h, 0) {}
  uint8_t& at(uint32_t x, uint32_t y) { return dots[size_t{y} * width + x]; }
  uint8_t at(uint32_t x, uint32_t y) const { return dots[size_t{y} * width + x]; }

  uint32_t width;
  uint32_t height;
  std::vector<uint8_t> dots;  // one colour index per dot, top row first
};

// Every operation clips to the canvas; coordinates may lie outside it.
void fill_rect(canvas& c, int x, int y, int w, int h, uint8_t colour);
void frame_rect(canvas& c, int x, int y, int w, int h, int thickness, uint8_t colour);
void checkerboard(canvas& c, int x, int y, int w, int h, int cell, uint8_t first, uint8_t second);
void fill_disc(canvas& c, int cx, int cy, int radius, uint8_t colour);
void fill_diamond(canvas& c, int cx, int cy, int radius, uint8_t colour);
void fill_triangle(canvas& c, int x, int y, int size, uint8_t colour);  // apex on top

// Ramps run over count colours from first, spread evenly across the area.
void vertical_ramp(canvas& c, int x, int y, int w, int h, uint8_t first, uint8_t count);
void horizontal_ramp(canvas& c, int x, int y, int w, int h, uint8_t first, uint8_t count);
// Concentric rings around (cx, cy), each spacing dots wide, cycling through count colours.
void rings(canvas& c, int cx, int cy, int spacing, uint8_t first, uint8_t count);
// Single dots in colour at pseudo-random places; the same seed gives the same stars.
void stars(canvas& c, uint32_t seed, int count, uint8_t colour);

// Mirrors the top half of the canvas onto its bottom half (a reflection).
void reflect_down(canvas& c);

// Text in the built-in 5 x 7 font, each font dot scale x scale dots, with a
// shadow one scale step to the lower right.
void draw_text(canvas& c, int x, int y, const std::string& text, int scale, uint8_t colour,
               uint8_t shadow);
// Draws text centred horizontally on the canvas, at row y.
void draw_text_centred(canvas& c, int y, const std::string& text, int scale, uint8_t colour,
                       uint8_t shadow);
int text_width(const std::string& text, int scale);
int text_height(int scale);
