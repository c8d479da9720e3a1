// Cue sheets as a disc image: the sheet's text, and the image file that
// holds the data track it lays out.
#pragma once

#include <filesystem>
#include <string>

#include "disc/formats/cue.h"
#include "disc/formats/disc_format.h"

extern const disc_format kCueFormat;

// The file that a cue sheet in folder names; an empty path with *refused set
// to why when the name is refused.
std::filesystem::path cue_track_path(const std::filesystem::path& folder, const std::string& name,
                                     reason_id* refused);

// Lays out the track's sectors in disc->sectors (its file, already open) as
// the sheet gives them: damaged when the file ends before the track's
// volume descriptor, refused when it holds no volume there; *why then
// names the track file.
probe settle_cue_track(disc_image* disc, cue_data_track track, reason* why);
