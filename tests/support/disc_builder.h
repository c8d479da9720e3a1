// Disc images for the tests: ISO 9660 images built here from a list of
// files, their sectors wrapped into raw 2352-byte sectors, cue sheets around
// them, and (as an independent check) images made by the system's mastering tool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/run.h"

namespace disc_builder {

using testing_support::bytes;

inline constexpr size_t kSector = 2048;
inline constexpr size_t kRaw = 2352;
inline constexpr size_t kPvdSector = 16;
inline constexpr size_t kRootSector = 20;  // where build_iso puts the root directory

// One root directory record: id is the name as recorded ("RESULT.PRG;1").
struct iso_file {
  std::string id;
  bytes data;
  bool directory = false;
};

// An ISO 9660 image whose root directory holds files in the order given, each
// file's data starting on a sector of its own after the directory.
bytes build_iso(const std::vector<iso_file>& files);

// Every 2048-byte sector of iso as a raw sector of mode 1 or mode 2 form 1
// (sync pattern, header with its address, mode byte, EDC and ECC).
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

// The ways an ISO image reaches the reader.
enum class disc_format {
  iso,              // the 2048-byte sectors as they are
  raw_mode1,        // raw sectors, mode 1
  raw_mode2,        // raw sectors, mode 2 form 1
  cue_cooked,       // a MODE1/2048 cue sheet naming the ISO image
  cue_one_file,     // one raw file: data track, then an audio track
  cue_per_track,    // data track (mode 2) and audio track in files of their own
  cue_audio_first,  // one raw file: an audio track, then the data track
};
inline constexpr disc_format kAllFormats[] = {
    disc_format::iso,
    disc_format::raw_mode1,
    disc_format::raw_mode2,
    disc_format::cue_cooked,
    disc_format::cue_one_file,
    disc_format::cue_per_track,
    disc_format::cue_audio_first,
};
const char* format_name(disc_format format);
inline void PrintTo(disc_format format, std::ostream* os) { *os << format_name(format); }

// Writes iso in the given format into folder and returns the path that a
// drive variable names: the image file, or the cue sheet.
std::filesystem::path write_disc(disc_format format, const bytes& iso,
                                 const std::filesystem::path& folder);

#if !defined(_WIN32)
#ifdef TESK_SAMPLE_DISC_EXE
// The sample disc written into work / "disc" (its path in *disc) and an ISO
// image of its files.
bytes sample_iso(const std::filesystem::path& work, std::filesystem::path* disc);
#endif

// Runs a program with arguments in cwd.
testing_support::run_result run_command(const std::vector<std::string>& argv,
                                        const std::filesystem::path& cwd);
#endif

// The installed ISO mastering tool (genisoimage, or xorriso in its mkisofs
// mode) with the arguments that select it; empty when there is none.
std::vector<std::string> mastering_tool();

// Makes an ISO image of the files in folder with the mastering tool, extra
// being further options for it; throws when it fails.
bytes make_iso(const std::filesystem::path& folder, const std::vector<std::string>& extra = {});

}  // namespace disc_builder
