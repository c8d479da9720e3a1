// make-fuzz-seeds DISC_DIR OUT_DIR: seed inputs for the fuzz targets from the
// game files of a disc directory (the sample disc, or a test fixture).
// Writes OUT_DIR/disc (one carved disc per menu entry), OUT_DIR/map_chain
// (each job's maps and characters) and OUT_DIR/prs (the compressed blocks of
// the menu window). Files missing from the disc are skipped.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "jobs/job_steps.h"
#include "prs/prs.h"

namespace {

using bytes = std::vector<uint8_t>;

std::string g_disc;
std::string g_out;
int g_written = 0;

bool read_disc_file(const std::string& name, bytes* out) {
  struct stat st;
  const std::string path = g_disc + "/" + name;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *out = fuzz_support::read_file(path);
  return true;
}

void seed(const std::string& target, const std::string& name, const bytes& data) {
  ::mkdir((g_out + "/" + target).c_str(), 0777);
  fuzz_support::write_file(g_out + "/" + target + "/" + name, data.data(), data.size());
  ++g_written;
}

// bytes [from, from + length) of file, zeros past its end.
bytes slice(const bytes& file, size_t from, size_t length) {
  bytes out(length, 0);
  if (from < file.size())
    std::memcpy(out.data(), file.data() + from, std::min(length, file.size() - from));
  return out;
}

// A map chain seed: the head (the job, maps as stored), the stored maps, the
// characters less their trailing zeros.
void chain_seed(uint8_t job, const std::string& name, const bytes& maps, bytes chars) {
  while (!chars.empty() && chars.back() == 0) chars.pop_back();
  bytes data{job, 0, 0, 0, 0, 0};
  data.insert(data.end(), maps.begin(), maps.end());
  data.insert(data.end(), chars.begin(), chars.end());
  seed("map_chain", name, data);
}

// Synthetic maps whose cropped pictures just fill each job's dot image, at
// colour modes 8 and 16 (head flags: low bits cleared, one bank, framed).
void limit_seeds() {
  struct shape {
    uint8_t job;
    size_t maps_size;
    uint8_t columns_8, rows_8, columns_16, rows_16;
  };
  static const shape kShapes[] = {{0, 4096, 44, 32, 22, 32},
                                  {1, 2048, 32, 16, 16, 16},
                                  {2, 2048, 32, 16, 16, 16},
                                  {3, 2048, 32, 16, 16, 16}};
  for (const shape& s : kShapes) {
    bytes maps(s.maps_size);
    for (size_t i = 0; i < maps.size(); ++i) maps[i] = static_cast<uint8_t>(i * 7 + 3);
    for (int mode : {8, 16}) {
      const uint8_t columns = mode == 8 ? s.columns_8 : s.columns_16;
      const uint8_t rows = mode == 8 ? s.rows_8 : s.rows_16;
      const uint8_t flags = mode == 8 ? 13 : 14;
      const uint8_t right = columns - 1, bottom = rows - 1;
      bytes data{s.job, flags, 0, 0, right, bottom};
      data.insert(data.end(), maps.begin(), maps.end());
      seed("map_chain", "limit-" + std::to_string(s.job) + "-" + std::to_string(mode), data);
    }
  }
}

// Each menu entry on the whole disc; then the menu window of COMMON.DAT with
// and without the save screen's files, small inputs whose mutations mostly
// fall on the compressed maps and the markers.
void disc_seeds() {
  for (int entry = 1; entry <= 4; ++entry) {
    std::vector<fuzz_support::carved_file> files;
    for (const std::string& name : fuzz_support::entry_files(entry)) {
      bytes data;
      if (read_disc_file(name, &data)) files.push_back({name, data});
    }
    seed("disc", "entry-" + std::to_string(entry), fuzz_support::encode_disc(entry, files));
  }
  bytes common;
  if (!read_disc_file("COMMON.DAT", &common)) return;
  bytes window(kMenuWindowOffset + kMenuWindowSize, 0);
  const size_t end = std::min(common.size(), window.size());
  if (end > size_t{kMenuWindowOffset})
    std::memcpy(window.data() + kMenuWindowOffset, common.data() + kMenuWindowOffset,
                end - kMenuWindowOffset);
  std::vector<fuzz_support::carved_file> files{{"COMMON.DAT", window}};
  seed("disc", "entry-4-window", fuzz_support::encode_disc(4, files));
  for (const char* name : {"SAVE.SCB", "SAVE.CGB"}) {
    bytes data;
    if (read_disc_file(name, &data)) files.push_back({name, data});
  }
  seed("disc", "entry-4-save", fuzz_support::encode_disc(4, files));
}

void screen_seeds() {
  const char* names[] = {"RESULT1", "RESULT2", "CHANGE1", "TITLEE", "TITLEJ", "ENDING"};
  for (const char* name : names) {
    bytes pnb, scb;
    if (!read_disc_file(std::string(name) + ".PNB", &pnb) ||
        !read_disc_file(std::string(name) + ".SCB", &scb))
      continue;
    chain_seed(0, name, slice(pnb, 0, 4096), slice(scb, 0, 360704));
  }
}

void menu_seeds() {
  bytes bin;
  if (read_disc_file("MENUEN.BIN", &bin))
    chain_seed(1, "MENUEN", slice(bin, 0, 2048), slice(bin, 3072, 152832));
  if (read_disc_file("MENUBK2.BIN", &bin))
    chain_seed(2, "MENUBK2", slice(bin, 0, 2048), slice(bin, 2048, 88064));
}

// The PRS blocks from the SAVE marker on: each alone, the run as a whole, and
// the decoded maps with SAVE.SCB as a map chain seed.
void save_seeds() {
  bytes common;
  if (!read_disc_file("COMMON.DAT", &common)) return;
  const bytes window = slice(common, kMenuWindowOffset, kMenuWindowSize);
  static const uint8_t marker[4] = {0xFF, 0x04, 0x1A, 0x04};
  const uint8_t* block =
      window.data() + find_marker(window.data(), window.size(), marker, sizeof marker, 4);
  const uint8_t* const end = window.data() + window.size();
  seed("prs", "save-run", bytes(block, end));
  bytes maps;
  int n = 0;
  while (block < end) {
    int32_t packed = 0, unpacked = 0;
    if (check_prs(block, end, &packed, &unpacked) != 0) break;
    seed("prs", "save-block-" + std::to_string(n++), bytes(block, block + packed));
    if (unpacked == 1024 && maps.size() < 2048) {
      bytes map(1024);
      dec_prs(block, map.data());
      maps.insert(maps.end(), map.begin(), map.end());
    }
    block += packed;
  }
  bytes scb;
  if (maps.size() == 2048 && read_disc_file("SAVE.SCB", &scb))
    chain_seed(3, "SAVE", maps, slice(scb, 0, 105728));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-fuzz-seeds DISC_DIR OUT_DIR\n");
    return 2;
  }
  g_disc = argv[1];
  g_out = argv[2];
  ::mkdir(g_out.c_str(), 0777);
  disc_seeds();
  limit_seeds();
  screen_seeds();
  menu_seeds();
  save_seeds();
  std::printf("make-fuzz-seeds: %d seeds from %s\n", g_written, g_disc.c_str());
  return 0;
}
