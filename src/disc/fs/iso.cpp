#include "disc/fs/iso.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/byte_order.h"
#include "disc/fs/names.h"

namespace {

constexpr uint64_t kVolumeDescriptorSector = 16;
// Root directories of game discs take a few sectors; this bounds a hostile size.
constexpr uint32_t kMaxDirectoryBytes = 1u << 20;
constexpr size_t kMinRecord = 34;  // fixed part (33 bytes) and a one-byte name

// Directory record fields (ECMA-119 9.1).
constexpr size_t kRecordLength = 0;
constexpr size_t kAttributeLength = 1;
constexpr size_t kExtent = 2;
constexpr size_t kDataLength = 10;
constexpr size_t kFlags = 25;
constexpr size_t kNameLength = 32;
constexpr size_t kName = 33;
constexpr uint8_t kFlagDirectory = 0x02;
constexpr uint8_t kFlagAssociated = 0x04;
constexpr uint8_t kFlagMultiExtent = 0x80;

}  // namespace

bool iso_root(disc_sectors& disc, iso_extent* root) {
  uint8_t pvd[kSectorData];
  if (!disc.read_data(kVolumeDescriptorSector, 0, pvd, sizeof pvd)) return false;
  if (pvd[0] != 1 || std::memcmp(pvd + 1, "CD001", 5) != 0 || pvd[6] != 1) return false;
  if (le16(pvd + 128) != kSectorData) return false;
  const uint8_t* record = pvd + 156;
  if (record[kRecordLength] < kMinRecord) return false;
  root->lba = uint64_t{le32(record + kExtent)} + record[kAttributeLength];
  root->size = le32(record + kDataLength);
  return true;
}

lookup_outcome iso_find(disc_sectors& disc, const iso_extent& dir, const char* name,
                        iso_extent* file) {
  name_choice search(name);
  iso_extent best;
  const uint32_t size = std::min(dir.size, kMaxDirectoryBytes);
  // The parts of a file split over several records are not read as one.
  bool in_multi_extent = false;
  uint8_t sector[kSectorData];
  bool exact = false;
  for (uint32_t done = 0; done < size && !exact; done += kSectorData) {
    const size_t end = std::min<size_t>(kSectorData, size - done);
    if (!disc.read_data(dir.lba, done, sector, end)) return lookup_outcome::unreadable;
    // Records never cross a sector boundary; a zero length ends the sector.
    for (size_t pos = 0; pos + kMinRecord <= end && !exact;) {
      const uint8_t* record = sector + pos;
      const size_t length = record[kRecordLength];
      if (length < kMinRecord || length > end - pos) break;
      const size_t name_length = record[kNameLength];
      if (kName + name_length > length) break;
      pos += length;
      const uint8_t flags = record[kFlags];
      const bool part = in_multi_extent || (flags & kFlagMultiExtent) != 0;
      in_multi_extent = (flags & kFlagMultiExtent) != 0;
      if (part || (flags & (kFlagDirectory | kFlagAssociated)) != 0) continue;
      iso_extent extent{uint64_t{le32(record + kExtent)} + record[kAttributeLength],
                        le32(record + kDataLength)};
      std::string_view id(reinterpret_cast<const char*>(record + kName), name_length);
      if (search.consider(id)) best = extent;
      exact = search.exact();
    }
  }
  if (!search.found()) return lookup_outcome::absent;
  *file = best;
  return lookup_outcome::found;
}
