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

// The folders and file name of a track file's name as a cue sheet gives it,
// fit to be joined to the sheet's folder: '/' and '\\' both separate folders,
// as sheets made on Windows use '\\', and empty and "." parts are dropped.
// The tracks lie in the sheet's folder or below it: an absolute name, or one
// with a ".." anywhere (which a linked folder could lead elsewhere), is
// refused, with *refused set to why. The last part is the file's name.
bool track_name_parts(std::string_view name, std::vector<std::string>* parts, reason_id* refused);
