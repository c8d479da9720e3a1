// The command line's account of a source's pictures: each ends written, kept
// or failed, and every one not written is named on standard error with its
// reason.
#pragma once

#include <deque>
#include <string>

#include "jobs/groups.h"
#include "output/picture_out.h"

struct group_tally;

// What became of one source's pictures across its groups. Pictures handed
// over to be written later end in the order they were handed over, after
// their group may have ended.
struct source_tally {
  std::deque<std::string> handed;  // their names, oldest first
  group_tally* group = nullptr;    // the group being run
  bool failed = false;             // a picture of the source failed
};

// Runs the group on drive_root with its pictures going to target, whose
// observer it sets for the source; false when any of its pictures failed
// before the group ended.
bool run_group_told(const picture_group& group, const char* drive_root, picture_target* target,
                    source_tally* source);

// Ends the source's pictures handed over and lets go of target; false when
// any picture of the source failed.
bool end_source_told(picture_target* target, source_tally* source);
