// Nero images: sectors, then a chain of chunks, then a NERO or NER5 footer.
#pragma once

#include <string>

#include "disc/formats/disc_format.h"
#include "disc/formats/track_place.h"
#include "disc/sectors/image_bytes.h"

extern const disc_format kNrgFormat;

// The first data track of the Nero image file; probe::other without a footer.
probe nrg_track(image_bytes& file, track_place* place, reason* why);
