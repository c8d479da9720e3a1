#include "platform/file_identity.h"

size_t file_identity_hash::operator()(const file_identity& id) const {
  // The inode (or file id) varies most; the volume and the high half rarely.
  uint64_t h = id.file[0] * 0x9E3779B97F4A7C15ull;
  h ^= (id.volume + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2));
  h ^= (id.file[1] + 0x85EBCA77C2B2AE63ull + (h << 6) + (h >> 2));
  return static_cast<size_t>(h ^ (h >> 32));
}
