// Stands in for the reading of a source's tracks until that is built: every
// source is unreadable, with no reason given.
#include "verify/track_digest.h"

source_outcome digest_source(const std::filesystem::path&, const std::string*,
                             source_digests* out) {
  *out = {};
  out->outcome = source_outcome::unreadable;
  return out->outcome;
}
