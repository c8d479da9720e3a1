// The CHD run benchmark's helper (bench/chd-run.sh):
//
//   chd-bench-tool recode IN OUT CODEC     IN written anew by the tests' writer
//                                          with CODEC (cdzs or cdzl)
//   chd-bench-tool decode CHD HUNKS PASSES the hunks listed in the file HUNKS
//                                          (one number a line) decoded once
//                                          each, PASSES times over; prints the
//                                          seconds of each pass, one a line
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "disc/filters/chd/chd_image.h"
#include "support/chd_writer.h"
#include "support/temp_files.h"
#include "texts/reasons.h"

namespace {

int recode(const char* in, const char* out, const char* codec) {
  chd_writer::options o;
  o.codec = codec;
  testing_support::write_file(out, chd_writer::write_chd(chd_writer::read_chd(in), o));
  return 0;
}

int decode(const char* path, const char* list, int passes) {
  std::unique_ptr<image_bytes> file = open_host_image_bytes(path);
  reason why;
  chd_header header;
  std::vector<chd_hunk> map;
  if (file == nullptr || !chd_read_header(*file, &header, &why) ||
      !chd_read_map(*file, header, &map, &why)) {
    std::fprintf(stderr, "chd-bench-tool: %s: %s\n", path, reason_text(why).c_str());
    return 1;
  }
  std::vector<uint32_t> hunks;
  std::ifstream numbers(list);
  for (uint32_t h; numbers >> h;) {
    if (h < map.size()) hunks.push_back(h);
  }
  std::unique_ptr<chd_decoder> decoder = chd_decoder::make(header.hunk_bytes);
  std::vector<uint8_t> block(header.hunk_bytes), out(header.hunk_bytes);
  for (int pass = 0; pass < passes; ++pass) {
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t h : hunks) {
      reason_id cause = reason_id::none;
      if (!chd_read_hunk(*file, header, map[h], *decoder, block.data(), out.data(), &cause)) {
        std::fprintf(stderr, "chd-bench-tool: hunk %u: %s\n", h, reason_text(cause).c_str());
        return 1;
      }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.6f\n", took.count());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "recode" && argc == 5) return recode(argv[2], argv[3], argv[4]);
    if (command == "decode" && argc == 5) return decode(argv[2], argv[3], std::stoi(argv[4]));
    std::fprintf(stderr, "usage: chd-bench-tool recode IN OUT CODEC | decode CHD HUNKS PASSES\n");
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "chd-bench-tool: %s\n", e.what());
    return 1;
  }
}
