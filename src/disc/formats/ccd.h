// CloneCD images: the .ccd text and the .img of 2352-byte sectors beside it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "disc/formats/disc_format.h"
#include "disc/formats/track_place.h"
#include "disc/sectors/image_bytes.h"

// True when text (the start of a file) opens with the [CloneCD] section.
bool ccd_has_signature(std::string_view text);

// The descriptor, and its data file given alone.
extern const disc_format kCcdFormat;
extern const disc_format kImgFormat;

// The first data track that the descriptor ccd (read from path) describes.
probe ccd_track(image_bytes& ccd, const std::filesystem::path& path, track_place* place,
                reason* why);

// Every track of the first session, as ccd_track finds the data track's file.
probe ccd_tracks(image_bytes& ccd, const std::filesystem::path& path,
                 std::vector<listed_track>* tracks, reason* why);
