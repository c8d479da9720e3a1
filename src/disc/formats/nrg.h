// Nero images: sectors, then a chain of chunks, then a NERO or NER5 footer.
#pragma once

#include <string>
#include <vector>

#include "disc/formats/disc_format.h"
#include "disc/formats/track_place.h"
#include "disc/sectors/image_bytes.h"

extern const disc_format kNrgFormat;

// The first data track of the Nero image file; probe::other without a footer.
probe nrg_track(image_bytes& file, track_place* place, reason* why);

// Every track of the first session's table, as nrg_track finds the data track.
probe nrg_tracks(image_bytes& file, std::vector<listed_track>* tracks, reason* why);
