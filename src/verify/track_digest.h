// The digests of a source's tracks, as a dat's track files hold them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/outcome.h"
#include "common/reason.h"

// Size and hashes of one stream of bytes, computed in one read.
struct stream_digest {
  uint64_t size = 0;
  uint32_t crc32 = 0;
  std::array<uint8_t, 16> md5{};
  std::array<uint8_t, 20> sha1{};
};

struct track_digest {
  uint32_t number = 0;  // 1-based, as the disc numbers it
  bool audio = false;
  uint32_t mode = 0;         // 1 or 2 for data; 0 for audio or 2048-byte user data alone
  uint32_t sector_size = 0;  // bytes per sector in the rebuilt stream (2352, or 2048 for an ISO)
  stream_digest digest;
};

// What reading a source whole found.
struct source_digests {
  source_outcome outcome = source_outcome::not_disc;  // read, not_disc or unreadable
  reason why{};                                       // when not read
  const char* kind = nullptr;                         // "iso", "cue", "chd", ... as source_facts
  std::vector<track_digest> tracks;                   // in disc order
  bool has_cue_sheet = false;                         // the source is a cue sheet:
  stream_digest cue_sheet;                            //   its own bytes
  // What the image itself carries and failed (a CHD hunk's CRC, its SHA-1s, the ECM checksum,
  // a sector's EDC, a missing or short track file); empty when all it carries held.
  std::vector<reason> carried_failures;
  std::vector<reason> repairs;  // sectors mended by their own parity, as the report notes them
};

// Reads the source at path (a disc image, a cue sheet, or an archive holding one disc: entry names
// it when the archive holds several, else null) whole, track by track, rebuilding each track as a
// dat's track file stores it, and digests it. Progress goes to the progress line. Returns the
// outcome, as out->outcome.
source_outcome digest_source(const std::filesystem::path& path, const std::string* entry,
                             source_digests* out);
