// The chain from stored maps to pictures, as each job runs it: opti_ss_pnb,
// then for each map cut_0img, the job's size limit, dec_ss_tile with the
// job's data size and bmp_out, in buffers of exactly the jobs' sizes.
// Input: a 6-byte head, the job's stored maps, then character data. The
// head chooses the job and, to reach the rarer shapes of maps sooner, may
// clear the low bits of every entry (colour modes 8 and 16) or its bank (one
// bank for the whole map), and may empty every prepared map outside a
// rectangle. The outcome is compared with the map's own bounding box.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "graphics/pnb.h"
#include "jobs/job_steps.h"

using fuzz_support::fail;

namespace {

struct job_chain {
  const char* name;
  size_t maps_size;        // stored map bytes taken from the input
  uint32_t prepared;       // entries per opti_ss_pnb call
  uint32_t columns, rows;  // of each map
  uint32_t limit;          // columns x rows x mode that the dot image holds
  uint32_t data_size;      // character data
  size_t dots_size;        // 0: the dots replace the characters in their buffer
  bool merge_pages;        // double_pnb first
  bool clear_first_bank;   // map 1 loses its bank before preparation
};

constexpr job_chain kJobs[] = {
    {"SCREEN", 4096, 2048, 64, 32, 11272, 360704, 0, true, false},
    {"MENUEN", 2048, 1024, 32, 16, 4096, 152832, 131072, false, false},
    {"MENUBK2", 2048, 1024, 32, 16, 4096, 88064, 131072, false, true},
    {"SAVE", 2048, 512, 32, 16, 4096, 105728, 131072, false, false},
};

// The rectangle of non-zero entries of a prepared map; false when all are zero.
bool bounding_box(const uint16_t* map, uint32_t columns, uint32_t rows, uint32_t* width,
                  uint32_t* height) {
  uint32_t left = columns, right = 0, top = rows, bottom = 0;
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c) {
      if (map[r * columns + c] == 0) continue;
      left = std::min(left, c);
      right = std::max(right, c);
      top = std::min(top, r);
      bottom = std::max(bottom, r);
    }
  }
  if (top == rows) return false;
  *width = right - left + 1;
  *height = bottom - top + 1;
  return true;
}

// One picture through write_tile_picture, checked against what the map allows.
void one_picture(const job_chain& job, const std::string& path, uint16_t* map, uint16_t mode,
                 const uint8_t* chars, uint8_t* dots, size_t dots_size) {
  static const std::vector<uint8_t> table(1024, 0x5A);
  uint32_t width = 0, height = 0;
  const bool drawn = bounding_box(map, job.columns, job.rows, &width, &height);

  fuzz_support::stdout_capture capture;
  const result_t result = write_tile_picture(path.c_str(), table.data(), map, job.columns, job.rows,
                                             mode, job.limit, chars, job.data_size, dots);
  const std::string console = capture.text();
  const bool written = ::access(path.c_str(), F_OK) == 0;

  if (result != 0 && result != -1) fail("write_tile_picture returned %d", result);
  if (result != 0) {
    if (written) fail("a failed picture left %s", path.c_str());
    const bool silent = drawn && width * height * mode > job.limit;
    if (silent != console.empty())
      fail("the size limit and the messages disagree: %s", console.c_str());
    if (!silent && console.compare(0, 8, "Error!  ") != 0)
      fail("unexpected output %s", console.c_str());
    return;
  }
  if (!drawn) fail("an empty map was written");
  if (mode != 4 && mode != 8) fail("a picture of mode %u was written", mode);
  if (width * height * mode > job.limit) fail("the size limit let %ux%u pass", width, height);
  if (console != "done > " + path + "\n") fail("unexpected output %s", console.c_str());

  fuzz_support::bmp_header header;
  const std::string defect = fuzz_support::bmp_defect(path, &header);
  if (!defect.empty()) fail("%s", defect.c_str());
  if (header.width != width * 16 || header.height != height * 16 || header.bits != mode)
    fail("picture %ux%u at %u bits, the map's box %ux%u", header.width, header.height, header.bits,
         width, height);
  // The rows of the file are the dot image's, bottom row first.
  const std::vector<uint8_t> file = fuzz_support::read_file(path);
  const size_t row = size_t{width} * 2 * mode;
  const size_t rows = size_t{height} * 16;
  if (row * rows > dots_size) fail("the picture is larger than the dot image");
  const uint8_t* stored = file.data() + file.size() - row * rows;
  for (size_t r = 0; r < rows; ++r) {
    if (std::memcmp(stored + r * row, dots + (rows - 1 - r) * row, row) != 0)
      fail("row %zu of the file is not the dot image's", r);
  }
  if (::unlink(path.c_str()) != 0) fail("cannot remove %s", path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz_support::scratch_dir out("chain");
  constexpr size_t kHead = 6;
  if (size < kHead) return 0;
  const job_chain& job = kJobs[data[0] % std::size(kJobs)];
  // Flags 1 and 2 make every character number even or a multiple of 4.
  const uint8_t step = data[1] & 3;
  const uint8_t low_bits = step == 1 ? 1 : step == 2 ? 3 : 0;
  const bool framed = (data[1] & 4) != 0;
  const uint8_t bank_bits = (data[1] & 8) != 0 ? 0xF0 : 0;
  const uint32_t left = data[2] % job.columns, top = data[3] % job.rows;
  const uint32_t right = left + data[4] % (job.columns - left);
  const uint32_t bottom = top + data[5] % (job.rows - top);
  data += kHead, size -= kHead;

  // Buffers of exactly the jobs' sizes, so that any access past them is caught.
  const size_t map_bytes = std::min(size, job.maps_size);
  std::unique_ptr<uint16_t[]> maps(new uint16_t[job.maps_size / 2]());
  std::memcpy(maps.get(), data, map_bytes);
  data += map_bytes, size -= map_bytes;
  const size_t chars_size = job.data_size;
  const size_t dots_size = job.dots_size == 0 ? chars_size : job.dots_size;
  std::unique_ptr<uint8_t[]> chars(new uint8_t[chars_size]());
  std::memcpy(chars.get(), data, std::min(size, chars_size));
  std::unique_ptr<uint8_t[]> separate_dots(job.dots_size == 0 ? nullptr
                                                              : new uint8_t[job.dots_size]);
  uint8_t* dots = job.dots_size == 0 ? chars.get() : separate_dots.get();

  uint8_t* stored = reinterpret_cast<uint8_t*>(maps.get());
  for (size_t i = 0; i < job.maps_size; i += 2) {
    stored[i] &= static_cast<uint8_t>(~bank_bits);
    stored[i + 1] &= static_cast<uint8_t>(~low_bits);
  }
  if (job.merge_pages && double_pnb(maps.get(), maps.get()) != 0) fail("double_pnb failed");
  if (job.clear_first_bank) {
    for (size_t i = 0; i < 512; ++i) stored[2 * i] &= 0x0F;
  }

  const uint32_t map_entries = job.columns * job.rows;
  const uint32_t entries = static_cast<uint32_t>(job.maps_size / 2);
  int picture = 0;
  for (uint32_t first = 0; first < entries; first += job.prepared) {
    uint16_t mode = 0xBEEF;
    const result_t prepared = opti_ss_pnb(maps.get() + first, &mode, job.prepared);
    if (prepared == -501) {
      if (mode != 0xBEEF) fail("opti_ss_pnb wrote a mode and failed");
      picture += static_cast<int>(job.prepared / map_entries);
      continue;
    }
    if (prepared != 0) fail("opti_ss_pnb returned %d", prepared);
    if (mode != 4 && mode != 5 && mode != 8 && mode != 9 && mode != 16 && mode != 17)
      fail("opti_ss_pnb found mode %u", mode);
    for (uint32_t map = first; map < first + job.prepared; map += map_entries) {
      ++picture;
      if (framed) {
        for (uint32_t r = 0; r < job.rows; ++r) {
          for (uint32_t c = 0; c < job.columns; ++c) {
            if (r < top || r > bottom || c < left || c > right) maps[map + r * job.columns + c] = 0;
          }
        }
      }
      const std::string path =
          out / (std::string(job.name) + "_" + std::to_string(picture) + ".BMP");
      one_picture(job, path, maps.get() + map, mode, chars.get(), dots, dots_size);
    }
  }
  if (!out.entries().empty()) fail("files were left in the output folder");
  return 0;
}
