// The image formats that say where their data track lies (Alcohol, CloneCD,
// Nero, DiscJuggler), ECM-wrapped images, and sectors of every stored size,
// recognised by their content and, for a data file, by the descriptor beside it.
#pragma once

#include <filesystem>
#include <string>

#include "disc/formats/image_open.h"
#include "disc/formats/track_place.h"

// Opens the data track of the image in disc->sectors (opened from path):
// probe::other leaves disc as it was for the plain ISO, raw and cue readers.
probe open_image_format(const std::filesystem::path& path, disc_image* disc, reason* why);

// Sets the sectors' layout for the track at place (its file already open in
// sectors), deciding where the user data lies from the volume descriptor
// sector's own sync, mode and subheader, and finds the volume's root.
probe settle_track(disc_sectors& sectors, const track_place& place, iso_extent* root, reason* why);
