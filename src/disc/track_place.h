// Where an image format puts its first data track: the common result of the
// descriptor readers (Alcohol, CloneCD, Nero, DiscJuggler), which the image
// opener turns into a sector layout.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "disc/image_bytes.h"

// What a format reader made of a file.
enum class probe {
  other,    // not this format: its signature is absent
  found,    // the data track was located
  refused,  // this format, but one that is not read; why says what is wrong
  damaged,  // this format, with sectors that cannot be served (cut short, failing its checksum)
};

struct track_place {
  std::filesystem::path file;  // the file holding the track; empty: the file examined
  uint64_t start = 0;          // byte offset of the track's first sector (index 1)
  uint32_t stride = 0;         // bytes stored per sector
  uint64_t count = 0;          // sectors in the track; 0: up to end
  uint64_t end = 0;            // bytes of the file that hold sectors; 0: all of it
};

// Sets *why and returns probe::refused.
inline probe refuse_as(std::string* why, const char* reason) {
  *why = reason;
  return probe::refused;
}

// Sets *why and returns probe::damaged.
inline probe damage_as(std::string* why, const char* reason) {
  *why = reason;
  return probe::damaged;
}

// True when size bytes at offset lie within total bytes (64-bit, no overflow).
inline bool fits(uint64_t offset, uint64_t size, uint64_t total) {
  return offset <= total && size <= total - offset;
}

// The data file that a descriptor names: only the name's last component,
// looked up beside the descriptor (or, with no such file, a name that differs
// only in case). An empty path when the name is empty, "." or "..".
std::filesystem::path file_beside(const std::filesystem::path& descriptor, std::string_view name);

// The file beside path with the same name but the extension ext (".mds"),
// matched without regard to case; empty when there is none.
std::filesystem::path sibling_with_extension(const std::filesystem::path& path,
                                             std::string_view ext);

// Reads the whole of a small descriptor (at most limit bytes) into text; false
// when it is larger or cannot be read.
bool read_whole(image_bytes& file, uint64_t limit, std::string* text);
