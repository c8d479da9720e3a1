// Disc image files for the tests in the formats of the older mastering and
// copying tools (Alcohol .mds/.mdf, CloneCD .ccd/.img/.sub, Nero .nrg,
// DiscJuggler .cdi), loose raw sectors of every stored size and ECM files,
// written from an ISO image. Raw sectors carry their EDC and P/Q parity,
// computed here independently of the reader's code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/temp_files.h"

namespace image_writers {

using testing_support::bytes;

// Every 2048-byte block of iso as a raw 2352-byte sector of mode 1 or mode 2
// form 1 at LBA first_lba onwards, with EDC and parity.
bytes raw_sectors(const bytes& iso, int mode, int64_t first_lba = 0);

// The CD's EDC of data, computed bit by bit.
uint32_t edc(const uint8_t* data, size_t size);

// True when the 2352-byte sector's EDC and parity are right for its mode.
bool sector_checks(const uint8_t* sector);

// The ECM encoding of stream: sectors whose EDC and parity check become
// records of types 1 to 3 (of at most max_sectors sectors each), everything
// else literal bytes.
bytes ecm_encode(const bytes& stream, size_t max_sectors = SIZE_MAX);

enum class family { mds, ccd, nrg, cdi, loose, ecm };
enum class audio { none, after, before };

// One way of storing a disc.
struct variant {
  const char* name;
  family kind;
  int mode = 1;  // of the data track: 1, or 2 (form 1)
  uint32_t stride = 2352;
  audio tracks = audio::none;
  int version = 0;         // Nero: 0 NERO footer, 5 NER5; DiscJuggler: 2, 3, 35, 3780 (3.00.780), 4
  bool tao = false;        // Nero: track at once
  bool data_file = false;  // Alcohol, CloneCD: give the data file, not the descriptor
  bool file_per_track = false;  // Alcohol: each track in a file of its own
};
inline void PrintTo(const variant& v, std::ostream* os) { *os << v.name; }

extern const std::vector<variant> kVariants;

// Writes iso as v into folder; returns what the user gives the tool.
std::filesystem::path write_variant(const variant& v, const bytes& iso,
                                    const std::filesystem::path& folder);

// The file that holds the sectors (for the converters): the .mdf, .img, .nrg,
// .cdi or loose file written by write_variant.
std::filesystem::path data_file(const variant& v, const std::filesystem::path& folder);

// Sectors of the audio track the variants add.
inline constexpr size_t kAudioSectors = 60;

}  // namespace image_writers
