#include "disc/sectors.h"

#include <algorithm>

bool disc_sectors::read_bytes(uint64_t position, void* out, size_t length) {
  if (length == 0) return position <= bytes_->size();
  return bytes_->read(position, out, length);
}

bool disc_sectors::read_data(uint64_t lba, uint64_t offset, void* out, size_t length) {
  // Sector numbers come from the image itself; a position past the file (or
  // one that would overflow) is simply not held by it.
  const uint64_t max_lba = bytes_->size() / layout_.size + 1;
  if (lba > max_lba || offset / kSectorData > max_lba) return false;
  uint64_t sector = lba + offset / kSectorData;
  uint32_t within = static_cast<uint32_t>(offset % kSectorData);
  // A track that ends before its file (chunks or a descriptor follow it)
  // holds no sector past its end.
  if (layout_.count != 0 && length > 0 &&
      sector + (within + uint64_t{length} - 1) / kSectorData >= layout_.count)
    return false;
  // Cooked sectors lie back to back: the whole run is one read.
  if (layout_.size == kSectorData && layout_.data_offset == 0)
    return read_bytes(layout_.start + sector * kSectorData + within, out, length);
  auto* dest = static_cast<char*>(out);
  while (length > 0) {
    size_t chunk = std::min<size_t>(length, kSectorData - within);
    uint64_t position = layout_.start + sector * layout_.size + layout_.data_offset + within;
    if (!read_bytes(position, dest, chunk)) return false;
    dest += chunk;
    length -= chunk;
    ++sector;
    within = 0;
  }
  return true;
}
