// Game files inside a disc image (ISO 9660, raw sectors, cue sheets).
#pragma once

#include <memory>

#include "disc/formats/image_open.h"
#include "disc/source/disc_source.h"

// The opened disc as a source of game files: every lookup and every file
// shares its sectors, so the image is read and checked once. nullptr when
// memory runs out.
std::unique_ptr<disc_source> image_source(disc_image disc);

// Notes in *facts the data track and volume of the opened image in disc.
void note_track(disc_image& disc, source_facts* facts);
