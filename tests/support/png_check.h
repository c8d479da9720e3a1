// Reads PNG files with an independent image library (Pillow, run through the
// system's Python), and checks them with pngcheck where it is installed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/bmp_check.h"

namespace testing_support {

struct png_picture {
  uint32_t width = 0, height = 0;
  std::string mode;                    // as Pillow chose it: "P" for indexed colour, "RGB", ...
  int bit_depth = 0, colour_type = 0;  // from the file's IHDR
  std::vector<rgb> pixels;             // every pixel's colour, top row first
  std::vector<rgb> palette;            // the palette's entries, empty without one
  std::vector<uint8_t> indices;        // every pixel's palette index, empty without a palette
};

// False, with Pillow's complaint in error when given, if path cannot be read
// as a PNG file.
bool read_png(const std::filesystem::path& path, png_picture* picture,
              std::string* error = nullptr);

// The result of pngcheck on a file.
struct pngcheck_result {
  bool available;      // false when pngcheck is not installed or cannot be started
  bool passed;         // pngcheck found no error
  std::string output;  // what it printed
};
pngcheck_result run_pngcheck(const std::filesystem::path& path);

}  // namespace testing_support
