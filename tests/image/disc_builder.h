// Disc images for the tests: ISO images made from a folder by the system's
// ISO 9660 mastering tool, their sectors wrapped into raw 2352-byte sectors,
// and cue sheets around them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run.h"

namespace disc_builder {

using testing_support::bytes;

// Makes an ISO 9660 image of the files in folder with genisoimage (or
// xorriso's mkisofs mode); extra are further options for it. Throws when no
// tool is there or it fails.
bytes make_iso(const std::filesystem::path& folder, const std::vector<std::string>& extra = {});

// Every 2048-byte sector of iso as a raw sector of mode 1 or mode 2 form 1
// (sync pattern, header with its address, mode byte; EDC and ECC left zero).
bytes wrap_raw(const bytes& iso, int mode);

// Audio sectors: count times 2352 bytes of a fixed pattern.
bytes audio_track(size_t count);

// Repeatable bytes that differ from file to file (seed) and along the file.
bytes pattern(size_t size, uint32_t seed);

// The 32-bit little- and big-endian pair of a directory record field.
void put_both_endian(bytes& data, size_t at, uint32_t value);

// The position of the directory record whose name is id (such as
// "RESULT.PRG;1"); throws when the image holds none.
size_t record_of(const bytes& iso, const std::string& id);

}  // namespace disc_builder
