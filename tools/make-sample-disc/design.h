// The sample disc's pictures as drawn, before they are cut into game files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

struct picture_design {
  const char* image;  // image name, such as RESULT1 or MENUEN_3
  uint16_t bits;      // bits per dot: 4 or 8 (the raw CGB pictures hold 8)
  canvas dots;
};

// The 25 pictures in the order the menu entries write them.
const std::vector<picture_design>& picture_designs();
const picture_design& design_of(const std::string& image);

// The colour words of a palette as its file stores them: 256 for RESULT1 to
// TITLEJ, ENDING and SAVE; 512 for MENUEN and MENUBK2 (picture 1 from word 0,
// the other pictures from word 256). Each starts with its file's marker.
std::vector<uint16_t> palette_words(const std::string& name);
