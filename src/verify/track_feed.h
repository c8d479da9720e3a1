// One track's bytes in order, as a dat's track file holds them, and the one
// read that digests them and checks what their sectors carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "disc/sectors/image_bytes.h"
#include "platform/work_crew.h"
#include "verify/track_digest.h"

class track_feed {
public:
  virtual ~track_feed() = default;
  // Bytes the track holds.
  virtual uint64_t size() const = 0;
  // Copies the next length bytes (no more than are left) into out; false with
  // *why set when they cannot be read.
  virtual bool next(uint8_t* out, size_t length, reason* why) = 0;
  // Whether next() may be called from a worker thread (one call at a time):
  // a feed that reads files, not one that hands work to the crew itself.
  virtual bool reads_anywhere() const { return false; }
};

// A track made of pieces of image bytes, back to back.
struct byte_span {
  image_bytes* bytes = nullptr;  // not owned
  uint64_t start = 0;
  uint64_t length = 0;
};
std::unique_ptr<track_feed> span_feed(std::vector<byte_span> spans);

// A track of count sectors stored stride bytes apart from start, of which the
// first keep bytes of each are the track's (the rest subcode); nullptr for a
// stride over 2448 bytes or keep over stride.
std::unique_ptr<track_feed> sector_feed(image_bytes& bytes, uint64_t start, uint32_t stride,
                                        uint32_t keep, uint64_t count);

// False with *why set to what ended the read of bytes (cannot_read when it
// does not say).
bool failed(image_bytes& bytes, reason* why);

// How far the read of a source has come, for the progress line.
struct read_steps {
  uint32_t track = 0;   // the track in hand, from 1
  uint32_t tracks = 0;  // of so many
};

// Reads feed whole into track->digest, hashing on crew (nullptr: here).
// A track of raw 2352-byte data sectors has each sector's EDC checked, those
// that fail mended by their parity where they can: sector numbers count from
// first_sector. Failures and repairs go to out. False with *why set when the
// feed fails (what was read is digested all the same).
bool digest_track(track_feed& feed, work_crew* crew, const read_steps& steps, uint64_t first_sector,
                  track_digest* track, source_digests* out, reason* why);
