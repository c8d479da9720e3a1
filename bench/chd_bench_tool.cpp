// The CHD run benchmark's helper (bench/chd-run.sh):
//
//   chd-bench-tool recode IN OUT CODEC     IN written anew by the tests' writer
//                                          with CODEC (cdzs or cdzl)
//   chd-bench-tool decode CHD HUNKS PASSES the hunks listed in the file HUNKS
//                                          (one number a line) decoded once
//                                          each, PASSES times over; prints the
//                                          seconds of each pass, one a line
//   chd-bench-tool spread CHD              every hunk decoded once, spread over
//                                          the threads a whole read for the
//                                          track digests uses (bench/verify-
//                                          run.sh); prints the seconds
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "disc/filters/chd/chd_image.h"
#include "platform/work_crew.h"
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

// A CHD file opened for decoding its hunks.
struct opened_chd {
  std::unique_ptr<image_bytes> file;
  chd_header header;
  std::vector<chd_hunk> map;
};

bool open_file(const char* path, opened_chd* chd) {
  chd->file = open_host_image_bytes(path);
  reason why;
  if (chd->file == nullptr || !chd_read_header(*chd->file, &chd->header, &why) ||
      !chd_read_map(*chd->file, chd->header, &chd->map, &why)) {
    std::fprintf(stderr, "chd-bench-tool: %s: %s\n", path, reason_text(why).c_str());
    return false;
  }
  return true;
}

int decode(const char* path, const char* list, int passes) {
  opened_chd chd;
  if (!open_file(path, &chd)) return 1;
  const chd_header& header = chd.header;
  const std::vector<chd_hunk>& map = chd.map;
  image_bytes* file = chd.file.get();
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

// Every hunk decoded once, in as many runs of hunks as threads: those a
// whole read of the file for its track digests keeps busy (its crew and the
// thread that hands it the hunks).
int spread(const char* path) {
  opened_chd chd;
  if (!open_file(path, &chd)) return 1;
  const unsigned threads = work_crew::spare_processors(16) + 1;
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> crew;
  std::vector<int> failed(threads, 0);
  for (unsigned t = 0; t < threads; ++t) {
    crew.emplace_back([&chd, &failed, t, threads] {
      const uint32_t bytes = chd.header.hunk_bytes;
      std::unique_ptr<chd_decoder> decoder = chd_decoder::make(bytes);
      std::vector<uint8_t> block(bytes), out(bytes);
      const size_t first = chd.map.size() * t / threads, end = chd.map.size() * (t + 1) / threads;
      for (size_t h = first; h < end; ++h) {
        reason_id cause = reason_id::none;
        if (!chd_read_hunk(*chd.file, chd.header, chd.map[h], *decoder, block.data(), out.data(),
                           &cause))
          failed[t] = 1;
      }
    });
  }
  for (std::thread& t : crew) t.join();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (std::count(failed.begin(), failed.end(), 1) != 0) {
    std::fprintf(stderr, "chd-bench-tool: %s: a hunk does not decode\n", path);
    return 1;
  }
  std::printf("%.3f\n", took.count());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "recode" && argc == 5) return recode(argv[2], argv[3], argv[4]);
    if (command == "decode" && argc == 5) return decode(argv[2], argv[3], std::stoi(argv[4]));
    if (command == "spread" && argc == 3) return spread(argv[2]);
    std::fprintf(
        stderr,
        "usage: chd-bench-tool recode IN OUT CODEC | decode CHD HUNKS PASSES | spread CHD\n");
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "chd-bench-tool: %s\n", e.what());
    return 1;
  }
}
