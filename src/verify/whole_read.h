// Reading sources whole for their track digests (verify/track_digest.h),
// beyond the one call: on a crew kept over many sources, and whether this
// build can at all.
#pragma once

#include <filesystem>
#include <string>

#include "platform/work_crew.h"
#include "verify/track_digest.h"

// digest_source on a crew that the caller keeps over many sources (a run
// over a playlist), in place of one started for this source alone.
source_outcome digest_source(const std::filesystem::path& path, const std::string* entry,
                             source_digests* out, work_crew& crew);

// Whether this build computes the digests at all (MD5 and SHA-1 come from an
// optional library); without them digest_source says so, unreadable with
// digests_not_built.
bool track_digests_built();
