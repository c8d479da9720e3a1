// CHD files for the tests: made by chdman from disc images, read back hunk by
// hunk through the reader's own decoders, and written anew by a small writer
// that compresses with cdzs or cdzl under a flat-coded map and can damage
// what it writes in chosen ways.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run.h"

namespace chd_writer {

using testing_support::bytes;

// chdman on PATH; empty when it is not installed.
std::filesystem::path chdman();

// chdman createcd from input (a cue sheet or an ISO image) into output with
// the codec list and hunks of frames frames; throws when it fails.
void createcd(const std::filesystem::path& input, const std::filesystem::path& output,
              const std::string& codecs, int frames);

// chdman verify of path: empty when it passes, else what chdman said.
std::string verify(const std::filesystem::path& path);

struct metadata {
  uint32_t tag = 0;
  uint8_t flags = 0;
  bytes data;
};

// What a CHD file holds: its decoded hunks and its metadata.
struct content {
  uint32_t hunk_bytes = 0;
  uint64_t logical_bytes = 0;
  uint8_t raw_sha1[20] = {};
  uint8_t sha1[20] = {};
  std::vector<metadata> meta;
  std::vector<bytes> hunks;
};

// An ISO image as a one-track MODE1 disc (sector s in frame s, the track
// padded to 4 frames) in hunks of frames frames; no checksums recorded.
content from_iso(const bytes& iso, uint32_t frames);

// The same of raw 2352-byte mode 1 sectors, as a MODE1_RAW track.
content from_raw_mode1(const bytes& raw, uint32_t frames);

// Reads every hunk of a CHD file; throws when the reader refuses it.
content read_chd(const std::filesystem::path& path);

// Whether a hunk of the file (cdlz, cdzl or cdzs) has a frame flagged as
// having its sync and parity left out, to be computed again on reading.
bool has_ecc_flags(const std::filesystem::path& path);

// The writer's own codec: cdzs where libzstd is linked, else cdzl.
#ifdef TESK_CHD_ZSTD
inline constexpr const char* kWriterCodec = "cdzs";
#else
inline constexpr const char* kWriterCodec = "cdzl";
#endif

// Empty when this build decodes every codec of a comma-separated list (and,
// for cdzs, the writer can write it), else why not, naming the package
// that turns it on.
std::string missing_codec(const std::string& codecs);

struct options {
  const char* codec = kWriterCodec;  // "cdzs" or "cdzl"
  bool map_first = false;            // map before the hunk blocks, not after them
  int short_hunk = -1;               // hunk whose base stream decodes one byte short
  int long_hunk = -1;                // hunk whose base stream decodes one byte long
  int parent_hunk = -1;              // hunk written as a reference into a parent
};

// The file for c: header, metadata, blocks (repeated hunks as references to
// the first) and a compressed map whose code gives every entry type 4 bits.
bytes write_chd(const content& c, const options& o = {});

// Offsets of the header fields that the tests change.
inline constexpr size_t kVersionField = 12;
inline constexpr size_t kCompressorsField = 16;
inline constexpr size_t kMapOffsetField = 40;
inline constexpr size_t kHunkBytesField = 56;
inline constexpr size_t kUnitBytesField = 60;
inline constexpr size_t kParentField = 104;

void put_be(bytes& data, size_t at, uint64_t value, int count);
uint64_t get_be(const bytes& data, size_t at, int count);

}  // namespace chd_writer
