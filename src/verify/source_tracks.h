// The tracks of one source, planned and then read one after the other on
// the same crew.
#pragma once

#include <memory>
#include <vector>

#include "disc/sectors/image_bytes.h"
#include "platform/work_crew.h"
#include "verify/track_feed.h"
#include "verify/whole_read.h"

// One read of a source whole.
struct track_run {
  work_crew& crew;
  source_digests* out;
  uint64_t sector = 0;  // sectors read before the track in hand, for their numbers
};

struct planned_track {
  track_digest track;  // its number and kind; the digest is filled in
  std::unique_ptr<track_feed> feed;
};

// Digests every track of plan in order into run.out: opened, or unreadable
// with out->why when a track cannot be read to its end.
source_outcome digest_plan(std::vector<planned_track>& plan, track_run& run);

// Every track of the CHD file (its header found).
source_outcome digest_chd(std::unique_ptr<image_bytes> file, track_run& run);
