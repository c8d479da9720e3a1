// The sector layout of a data track that a format has located.
#pragma once

#include <string>

#include "disc/formats/disc_format.h"
#include "disc/formats/image_open.h"
#include "disc/formats/probe.h"
#include "disc/formats/track_place.h"

// Sets the sectors' layout for the track at place (its file already open in
// sectors), deciding where the user data lies from the volume descriptor
// sector's own sync, mode and subheader, and finds the volume's root.
probe settle_track(disc_sectors& sectors, const track_place& place, iso_extent* root, reason* why);

// Takes the layout of sectors of stride bytes from start when it shows an
// ISO 9660 volume there: found; damaged, with *why, when the volume
// descriptor's sector fails its own check there; other for anything else.
probe find_layout(disc_sectors& sectors, uint64_t start, uint32_t stride, iso_extent* root,
                  reason* why);

// The host file at path opened as disc's sectors: refused when it cannot be
// opened as a file, damaged when memory runs out.
probe open_sectors(const std::filesystem::path& path, disc_image* disc, reason* why);

// The track at place opened into disc: its data file when it names one (in
// place of the file examined), then settled.
probe open_place(const track_place& place, disc_image* disc, reason* why);

// A format's open made of a reader that locates the track in the file
// (Nero, DiscJuggler), then opens it.
template <probe (*locate)(image_bytes&, track_place*, reason*)>
probe open_located(const format_file& file, disc_image* disc, reason* why) {
  track_place place;
  const probe kind = locate(file.bytes, &place, why);
  return kind == probe::found ? open_place(place, disc, why) : kind;
}

// The same for a descriptor's reader (Alcohol, CloneCD), which names the
// data file beside the descriptor.
template <probe (*describe)(image_bytes&, const std::filesystem::path&, track_place*, reason*)>
probe open_described(const format_file& file, disc_image* disc, reason* why) {
  track_place place;
  const probe kind = describe(file.bytes, file.path, &place, why);
  return kind == probe::found ? open_place(place, disc, why) : kind;
}
