/*
 * Runs a picture through the Pillow reader, splits its text output into width, height, mode and
 * one hex string, and turns the hex into colours.
 */
#include "support/bmp_check.h"

#include <sstream>
#include <utility>

#include "support/pillow.h"

namespace testing_support {

std::vector<rgb> rgb_triples(const std::vector<uint8_t>& bytes) {
  std::vector<rgb> colours(bytes.size() / 3);
  for (size_t i = 0; i < colours.size(); ++i)
    colours[i] = rgb{bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
  return colours;
}

bool read_bmp_pixels(const std::filesystem::path& path, uint32_t* width, uint32_t* height,
                     std::vector<rgb>* pixels, std::string* mode, std::string* error) {
  std::string output;
  if (!run_pillow_reader("BMP", path, &output, error)) return false;

  std::istringstream lines(output);
  uint32_t w = 0, h = 0;
  std::string chosen_mode, hex;
  std::vector<uint8_t> colours;
  // A pixel takes six hex digits, so a 2 x 2 picture needs 24. The caller's width, height, pixels
  // and mode are written only once this test has passed.
  if (!(lines >> w >> h >> chosen_mode >> hex) || hex.size() != size_t{w} * h * 6 ||
      !decode_hex(hex, &colours)) {
    if (error != nullptr) *error = "unexpected reader output: " + output.substr(0, 200);
    return false;
  }
  *width = w;
  *height = h;
  *pixels = rgb_triples(colours);
  if (mode != nullptr) *mode = chosen_mode;
  return true;
}

}  // namespace testing_support
