// Reads BMP files with an independent image library (Pillow, run through the
// system's Python) so that picture tests do not trust the writer's own view.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/pillow.h"

namespace testing_support {

struct rgb {
  uint8_t r, g, b;
  bool operator==(const rgb&) const = default;
};

// Colours of consecutive red, green, blue bytes.
std::vector<rgb> rgb_triples(const std::vector<uint8_t>& bytes);

// Opens path with Pillow. On success fills width, height, the mode Pillow
// chose ("1", "P", "RGB", ...) when mode is given, and pixels with the colour
// of every pixel, top row first, each row from the left. Returns false, with
// Pillow's complaint in error when given, if the file cannot be read as a BMP.
bool read_bmp_pixels(const std::filesystem::path& path, uint32_t* width, uint32_t* height,
                     std::vector<rgb>* pixels, std::string* mode = nullptr,
                     std::string* error = nullptr);

}  // namespace testing_support
