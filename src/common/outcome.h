// The outcomes that run from the disc up to the report: what looking for a
// game file came to and what opening a source came to. Found, absent and
// unreadable stay apart all the way up.
#pragma once

// What looking a game file up on its source came to: the file, no such file,
// or a source too damaged to tell (a failed directory read, a CHD hunk that
// fails its check, a truncated image).
enum class lookup_outcome { found, absent, unreadable };

// What opening a source came to: opened, no disc folder or image at all, or
// a disc image too damaged to be read.
enum class source_outcome { opened, not_disc, unreadable };
