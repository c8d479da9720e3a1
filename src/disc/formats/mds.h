// Alcohol images: the binary .mds descriptor and the .mdf data file it names.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "disc/formats/disc_format.h"
#include "disc/formats/track_place.h"
#include "disc/sectors/image_bytes.h"

inline constexpr char kMdsSignature[] = "MEDIA DESCRIPTOR";  // 16 bytes at offset 0

// The descriptor, and its data file given alone.
extern const disc_format kMdsFormat;
extern const disc_format kMdfFormat;

// The first data track that the descriptor mds (read from path) describes.
probe mds_track(image_bytes& mds, const std::filesystem::path& path, track_place* place,
                reason* why);

// Every track of the first session, each in the data file its entry names.
probe mds_tracks(image_bytes& mds, const std::filesystem::path& path,
                 std::vector<listed_track>* tracks, reason* why);
