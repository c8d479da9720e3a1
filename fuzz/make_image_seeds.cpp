// make-image-seeds ISO OUT_DIR: seed inputs for the image reader's fuzz
// target, the ISO image written in each of the older image formats by the
// tests' image writers, laid out as the target reads its input: one file as
// it stands, or a descriptor and its data file (see image_reader_fuzz.cpp).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "support/image_writers.h"

namespace fs = std::filesystem;
using image_writers::family;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-image-seeds ISO OUT_DIR\n");
    return 2;
  }
  try {
    const testing_support::bytes iso = testing_support::read_file(argv[1]);
    const fs::path out = argv[2];
    fs::create_directories(out);
    const fuzz_support::scratch_dir work("image-seeds");
    int written = 0;
    for (const image_writers::variant& v : image_writers::kVariants) {
      work.clear();
      const fs::path given = image_writers::write_variant(v, iso, work.path());
      testing_support::bytes seed;
      if (v.kind == family::mds || v.kind == family::ccd) {
        if (v.file_per_track || v.data_file) continue;
        // Descriptor and data file: the descriptor's length, then both.
        const testing_support::bytes descriptor = testing_support::read_file(given);
        const testing_support::bytes data =
            testing_support::read_file(image_writers::data_file(v, work.path()));
        seed = {0x13};
        for (int i = 0; i < 4; ++i)
          seed.push_back(static_cast<uint8_t>(descriptor.size() >> (8 * i)));
        seed.insert(seed.end(), descriptor.begin(), descriptor.end());
        seed.insert(seed.end(), data.begin(), data.end());
      } else {
        const testing_support::bytes file = testing_support::read_file(given);
        seed = {0x00};
        seed.insert(seed.end(), file.begin(), file.end());
      }
      testing_support::write_file(out / v.name, seed);
      ++written;
    }
    std::printf("%d seeds\n", written);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-image-seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
