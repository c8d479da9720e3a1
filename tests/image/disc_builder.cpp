/*
 * Builds test disc images in memory, with a mastering tool found on PATH supplying the ISO bytes.
 * Those bytes can go on to wrap_raw for 2352-byte sectors, or to record_of, which finds a
 * directory record whose fields put_both_endian can then overwrite in place. The generated
 * patterns depend on their arguments alone, so repeated calls give equal data.
 */
#include "disc_builder.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace disc_builder {

namespace fs = std::filesystem;

namespace {

constexpr size_t kSector = 2048;
constexpr size_t kRaw = 2352;

// The program name found on PATH, or an empty path.
fs::path on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  // An unset PATH counts as an empty one: the loop is skipped and the result is an empty path.
  std::string_view dirs = path != nullptr ? path : "";
  while (!dirs.empty()) {
    size_t colon = dirs.find(':');
    fs::path candidate = fs::path(std::string(dirs.substr(0, colon))) / name;
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return candidate;
    dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
  }
  return {};
}

// Two decimal digits, one per nibble: 59 gives 5 << 4 | 9 = 0x59. The value must be below 100.
uint8_t bcd(unsigned value) { return static_cast<uint8_t>(value / 10 << 4 | value % 10); }

}  // namespace

bytes make_iso(const fs::path& folder, const std::vector<std::string>& extra) {
  testing_support::temp_dir work;
  const fs::path out = work / "out.iso";
  std::vector<std::string> args;
  fs::path tool = on_path("genisoimage");
  if (tool.empty()) {
    tool = on_path("xorriso");
    if (tool.empty()) throw std::runtime_error("neither genisoimage nor xorriso is installed");
    // These two words must precede the mkisofs options added below, which xorriso takes only in
    // that mode.
    args = {"-as", "mkisofs"};
  }
  args.insert(args.end(), {"-quiet", "-o", out.string()});
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(folder.string());
  // run_program passes no arguments, so the tool runs through the shell.
  std::string command = "'" + tool.string() + "'";
  // Single quotes keep blanks and shell characters literal, so no argument may contain a single
  // quote itself.
  for (const std::string& a : args) command += " '" + a + "'";
  testing_support::run_result run =
      testing_support::run_program("/bin/sh", "exec " + command + "\n", work.path());
  if (run.status != 0) throw std::runtime_error("mastering failed: " + run.err);
  return testing_support::read_file(out);
}

bytes wrap_raw(const bytes& iso, int mode) {
  const size_t count = iso.size() / kSector;
  // Zero filling also supplies bytes 0 and 11 of each sync pattern, around the ten 0xFF bytes.
  bytes raw(count * kRaw, 0);
  for (size_t lba = 0; lba < count; ++lba) {
    uint8_t* s = raw.data() + lba * kRaw;
    std::memset(s + 1, 0xFF, 10);
    // Addresses start two seconds in, at 75 frames a second: sector 16 is frame 166, so 00:02:16.
    const unsigned frames = static_cast<unsigned>(lba) + 150;
    s[12] = bcd(frames / (75 * 60));
    s[13] = bcd(frames / 75 % 60);
    s[14] = bcd(frames % 75);
    s[15] = static_cast<uint8_t>(mode);
    size_t data = 16;
    if (mode == 2) {
      // Subheader, twice: file, channel, submode (data), coding.
      const uint8_t sub[4] = {0, 0, 0x08, 0};
      std::memcpy(s + 16, sub, 4);
      std::memcpy(s + 20, sub, 4);
      data = 24;
    }
    std::memcpy(s + data, iso.data() + lba * kSector, kSector);
  }
  return raw;
}

bytes audio_track(size_t count) { return pattern(count * kRaw, 0xA0D10); }

bytes pattern(size_t size, uint32_t seed) {
  bytes data(size);
  // Adding 1 gives seed 0 a non-zero state; the shifts below would keep a zero state at zero for
  // good.
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : data) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x);
  }
  return data;
}

// Fills the eight bytes from at, which must exist: 0x12345678 becomes 78 56 34 12 12 34 56 78.
void put_both_endian(bytes& data, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    data[at + i] = static_cast<uint8_t>(value >> (8 * i));
    data[at + 7 - i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

size_t record_of(const bytes& iso, const std::string& id) {
  // A record's name follows its 33-byte fixed part, whose last byte is the name length.
  for (size_t at = 33; at + id.size() <= iso.size(); ++at) {
    // The record's first byte is its own length, so it must cover the fixed part and the name.
    // This rejects many chance matches in file data; the first match wins.
    if (iso[at - 1] == id.size() && std::memcmp(iso.data() + at, id.data(), id.size()) == 0 &&
        iso[at - 33] >= 33 + id.size())
      return at - 33;
  }
  throw std::runtime_error("no record named " + id);
}

}  // namespace disc_builder
