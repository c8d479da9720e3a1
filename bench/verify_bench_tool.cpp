// The track digest benchmark's helper (bench/verify-run.sh):
//
//   verify-bench-tool make-disc DIR MB   a disc of a mode 1 data track and an
//                                        audio track, MB megabytes in all, as
//                                        DIR/disc.bin and DIR/disc.cue:
//                                        hexadecimal text of random bytes (about
//                                        as compressible as game data) in raw
//                                        sectors with their EDC and parity
//   verify-bench-tool digest SOURCE      every track of SOURCE digested; prints
//                                        each track's size and SHA-1, then the
//                                        seconds it took
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/image_writers.h"
#include "texts/reasons.h"
#include "verify/track_digest.h"

namespace {

namespace fs = std::filesystem;

// The steady clock never steps back, so a change of the system time during a run cannot distort
// the result.
double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Returns 0, or 1 when either output stream has failed, which main passes on as the exit status.
int make_disc(const fs::path& dir, uint64_t megabytes) {
  constexpr uint64_t kRaw = 2352;
  // Megabytes are decimal and the division rounds down: 100 gives 42517 sectors, split into 4251
  // of audio and 38266 of data.
  const uint64_t sectors = megabytes * 1000000 / kRaw;
  const uint64_t audio = sectors / 10;
  const uint64_t data = sectors - audio;
  // Half the audio caps the pregap so that INDEX 01 stays inside a short track: 1 megabyte gives
  // 42 audio sectors and a pregap of 21.
  const uint64_t pregap = std::min<uint64_t>(150, audio / 2);  // of the audio track, stored
  // The fixed seed makes equal sizes give equal content, so timings of separate runs compare.
  std::mt19937_64 random(20240101);
  // Each 64-bit draw supplies sixteen digits, four bits apiece from the low end; the inner bound
  // cuts the last group short when size is no multiple of 16.
  const auto text = [&random](size_t size) {
    std::vector<uint8_t> bytes(size);
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < size; i += 16) {
      uint64_t r = random();
      for (size_t j = i; j < std::min(size, i + 16); ++j, r >>= 4) bytes[j] = kHex[r & 15];
    }
    return bytes;
  };
  std::ofstream bin(dir / "disc.bin", std::ios::binary);
  // Working in batches keeps memory flat whatever the disc size: 4096 raw sectors are about 9.6
  // MB.
  constexpr uint64_t kBatch = 4096;
  for (uint64_t lba = 0; lba < data; lba += kBatch) {
    const uint64_t count = std::min(kBatch, data - lba);
    const std::vector<uint8_t> raw =
        image_writers::raw_sectors(text(count * 2048), 1, static_cast<int64_t>(lba));
    bin.write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
  }
  // Audio sectors carry no header or parity, so the text fills all 2352 bytes.
  for (uint64_t done = 0; done < audio; done += kBatch) {
    const std::vector<uint8_t> samples = text(std::min(kBatch, audio - done) * kRaw);
    bin.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size()));
  }
  // A failed open or write sticks in the stream, so the loops need no tests of their own.
  if (!bin) return 1;
  // There are 75 frames to a second and 4500 to a minute: 38266 becomes 08:30:16.
  const auto msf = [](uint64_t frames) {
    char t[32];
    std::snprintf(t, sizeof t, "%02llu:%02llu:%02llu",
                  static_cast<unsigned long long>(frames / 4500),
                  static_cast<unsigned long long>(frames / 75 % 60),
                  static_cast<unsigned long long>(frames % 75));
    return std::string(t);
  };
  std::ofstream cue(dir / "disc.cue");
  // Both tracks share one file, so the audio indexes count from its start, past the data sectors.
  cue << "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
      << "  TRACK 02 AUDIO\n    INDEX 00 " << msf(data) << "\n    INDEX 01 " << msf(data + pregap)
      << "\n";
  return cue ? 0 : 1;
}

int digest(const char* path) {
  const auto start = std::chrono::steady_clock::now();
  source_digests out;
  digest_source(path, nullptr, &out);
  // Taken before any printing, so that output does not count towards the time.
  const double took = seconds_since(start);
  if (out.outcome != source_outcome::opened) {
    std::fprintf(stderr, "verify-bench-tool: %s: %s\n", path, reason_text(out.why).c_str());
    return 1;
  }
  for (const track_digest& t : out.tracks) {
    std::printf("track %u %llu ", t.number, static_cast<unsigned long long>(t.digest.size));
    for (uint8_t b : t.digest.sha1) std::printf("%02x", b);
    std::printf("\n");
  }
  // These failures are listed but leave the exit status at 0.
  for (const reason& r : out.carried_failures) std::printf("failed %s\n", reason_text(r).c_str());
  std::printf("%.3f\n", took);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make-disc" && argc == 4)
      return make_disc(argv[2], std::strtoull(argv[3], nullptr, 10));
    if (mode == "digest" && argc == 3) return digest(argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "verify-bench-tool: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "usage: verify-bench-tool make-disc DIR MB | digest SOURCE\n");
  return 2;
}
