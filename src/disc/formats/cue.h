// Cue sheets: the text that lays out the tracks of a raw disc image.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/reason.h"

// The first data track of a cue sheet.
struct cue_data_track {
  std::string file;          // the image file that holds it, as the sheet names it
  uint32_t sector_size = 0;  // 2048 (cooked) or 2352 (raw)
  uint64_t start = 0;        // byte offset of its INDEX 01 in that file
};

// Cue sheets are a few lines per track; anything larger is no cue sheet.
inline constexpr size_t kMaxCueSheet = 64 * 1024;

// Reads the FILE, TRACK and INDEX lines of a cue sheet up to the first data
// track. False when the text names no data track of a kind that can be read
// (MODE1/2048, MODE1/2352, MODE2/2352) with a file and an INDEX 01.
bool parse_cue_sheet(std::string_view text, cue_data_track* track);

// One track of a cue sheet, every kind, with where its indexes lie.
struct cue_track {
  uint32_t number = 0;
  bool audio = false;
  uint32_t mode = 0;         // 1 or 2 for a data track, 0 for audio
  uint32_t sector_size = 0;  // 2352, or 2048 for MODE1/2048
  size_t file = 0;           // the file of its INDEX 01, among cue_layout::files
  uint64_t index1 = 0;       // frames into that file
  bool has_index0 = false;   // a pregap stored in the files
  size_t index0_file = 0;    // where it begins: before the track's FILE line when it
  uint64_t index0 = 0;       // ends the file before
};

struct cue_layout {
  std::vector<std::string> files;  // as the sheet names them, in its order
  std::vector<cue_track> tracks;   // in its order
};

// Reads every FILE, TRACK and INDEX line of a cue sheet. False when a track
// is of a kind that is not read (AUDIO, MODE1/2048, MODE1/2352 and
// MODE2/2352 are), has no file or no INDEX 01, or a line is broken.
bool parse_cue_layout(std::string_view text, cue_layout* layout);

// The folders and file name of a track file's name as a cue sheet gives it,
// fit to be joined to the sheet's folder: '/' and '\\' both separate folders,
// as sheets made on Windows use '\\', and empty and "." parts are dropped.
// The tracks lie in the sheet's folder or below it: an absolute name, or one
// with a ".." anywhere (which a linked folder could lead elsewhere), is
// refused, with *refused set to why. The last part is the file's name.
bool track_name_parts(std::string_view name, std::vector<std::string>* parts, reason_id* refused);
