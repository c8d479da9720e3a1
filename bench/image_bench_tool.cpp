// The image format benchmark's helper (bench/formats-run.sh):
//
//   image-bench-tool write VARIANT ISO FOLDER  ISO written into FOLDER as the
//                                              test writers' VARIANT (a name
//                                              from their table, or "cue" for
//                                              BIN/CUE); prints what to give
//   image-bench-tool index ECM PASSES          ECM opened and indexed whole
//                                              PASSES times without and with
//                                              its checksum check;
//                                              prints the median seconds of each
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "disc/filters/ecm/ecm.h"
#include "support/image_writers.h"
#include "support/temp_files.h"
#include "texts/reasons.h"

namespace {

namespace fs = std::filesystem;

int write(const std::string& name, const char* iso_path, const fs::path& folder) {
  const testing_support::bytes iso = testing_support::read_file(iso_path);
  fs::path given;
  if (name == "cue") {
    testing_support::write_file(folder / "disc.bin", image_writers::raw_sectors(iso, 1));
    testing_support::write_text(folder / "disc.cue",
                                "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n"
                                "    INDEX 01 00:00:00\n");
    given = folder / "disc.cue";
  } else {
    const auto v =
        std::find_if(image_writers::kVariants.begin(), image_writers::kVariants.end(),
                     [&name](const image_writers::variant& x) { return name == x.name; });
    if (v == image_writers::kVariants.end()) {
      std::fprintf(stderr, "image-bench-tool: no variant %s\n", name.c_str());
      return 2;
    }
    given = image_writers::write_variant(*v, iso, folder);
  }
  std::printf("%s\n", given.string().c_str());
  return 0;
}

double median_open(const char* path, bool verify, int passes) {
  std::vector<double> took;
  for (int pass = 0; pass < passes; ++pass) {
    const auto start = std::chrono::steady_clock::now();
    reason why;
    const std::unique_ptr<image_bytes> stream = open_ecm(open_host_image_bytes(path), verify, &why);
    if (stream == nullptr) {
      std::fprintf(stderr, "image-bench-tool: %s: %s\n", path, reason_text(why).c_str());
      std::exit(1);
    }
    // The stream's size: the index carried to its end.
    if (stream->size() == 0) std::exit(1);
    took.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(took.begin(), took.end());
  return took[took.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "write" && argc == 5) return write(argv[2], argv[3], argv[4]);
    if (command == "index" && argc == 4) {
      const int passes = std::max(1, std::atoi(argv[3]));
      const double plain = median_open(argv[2], false, passes);
      const double verified = median_open(argv[2], true, passes);
      std::printf("%.6f %.6f\n", plain, verified);
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "image-bench-tool: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: image-bench-tool write VARIANT ISO FOLDER\n"
               "       image-bench-tool index ECM PASSES\n");
  return 2;
}
