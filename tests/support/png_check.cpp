/*
 * Turns the reader script's text into a png_picture, and runs pngcheck on a file where the build
 * names one. The text is a series of fields between white space, with pixels, palette and indices
 * in hexadecimal. The caller's picture is replaced only once everything has been decoded.
 */
#include "support/png_check.h"

#include <sstream>

#include "support/pillow.h"

#if !defined(_WIN32)
#include "support/run.h"
#endif

namespace testing_support {

bool read_png(const std::filesystem::path& path, png_picture* picture, std::string* error) {
  std::string output;
  if (!run_pillow_reader("PNG", path, &output, error)) return false;

  std::istringstream lines(output);
  png_picture read;
  std::string pixels, palette, indices;
  std::vector<uint8_t> colours, entries, dots;
  // A palette field of "-" means none, and the indices field is then read but ignored.
  const bool indexed = lines >> read.width >> read.height >> read.mode >> pixels >> palette >>
                           indices >> read.bit_depth >> read.colour_type &&
                       palette != "-";
  // Any field that is missing leaves the stream failed. A pixel takes six digits, so 2 by 3 pixels
  // need 36.
  if (!lines || pixels.size() != size_t{read.width} * read.height * 6 ||
      !decode_hex(pixels, &colours) ||
      (indexed && (!decode_hex(palette, &entries) || !decode_hex(indices, &dots)))) {
    if (error != nullptr) *error = "unexpected reader output: " + output.substr(0, 200);
    return false;
  }
  read.pixels = rgb_triples(colours);
  read.palette = rgb_triples(entries);
  read.indices = std::move(dots);
  *picture = std::move(read);
  return true;
}

pngcheck_result run_pngcheck(const std::filesystem::path& path) {
#if defined(_WIN32)
  (void)path;
  return {false, false, ""};
#else
  const std::string program = TESK_PNGCHECK;
  if (program.empty()) return {false, false, ""};
  const run_result run = run_program(program, "", path.parent_path(), {}, {path.string()});
  return {true, run.status == 0, run.out + run.err};
#endif
}

}  // namespace testing_support
