// The command line's account of a group's pictures: each ends written, kept
// or failed, and every one not written is named on standard error with its
// reason.
#pragma once

#include "graphics/picture_out.h"
#include "jobs/groups.h"

// Runs the group on drive_root with its pictures going to target, whose
// observer it sets; false when any of its pictures failed.
bool run_group_told(const picture_group& group, const char* drive_root, picture_target* target);
