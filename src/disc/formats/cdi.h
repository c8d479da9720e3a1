// DiscJuggler images: every track's sectors, a descriptor, and a trailer
// giving the version and where the descriptor lies.
#pragma once

#include <string>
#include <vector>

#include "disc/formats/disc_format.h"
#include "disc/formats/track_place.h"
#include "disc/sectors/image_bytes.h"

extern const disc_format kCdiFormat;

// The first data track of the DiscJuggler image file; probe::other without
// a known version tag at its end.
probe cdi_track(image_bytes& file, track_place* place, reason* why);

// Every track of the first session, as cdi_track finds the data track.
probe cdi_tracks(image_bytes& file, std::vector<listed_track>* tracks, reason* why);
