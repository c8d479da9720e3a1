#include "disc/sectors.h"

#include <algorithm>

bool disc_sectors::read_bytes(uint64_t position, void* out, size_t length) {
  const bool held = length == 0 ? position <= bytes_->size() : bytes_->read(position, out, length);
  if (!held) fault_ = *bytes_->fault() != '\0' && length != 0 ? bytes_->fault() : kImageCutOff;
  return held;
}

bool disc_sectors::holds(uint64_t lba, uint32_t bytes) const {
  if (bytes == 0) return true;
  // Both below 2^33: the last byte's position cannot overflow.
  if (lba >> 33 != 0) return false;
  const uint64_t sector = lba + (bytes - 1) / kSectorData;
  const uint64_t last =
      layout_.start + sector * layout_.size + layout_.data_offset + (bytes - 1) % kSectorData;
  return last < bytes_->size();
}

bool disc_sectors::read_data(uint64_t lba, uint64_t offset, void* out, size_t length) {
  // Sector numbers come from the image itself; a position past the file (or
  // one that would overflow) is simply not held by it.
  const uint64_t max_lba = bytes_->size() / layout_.size + 1;
  if (lba > max_lba || offset / kSectorData > max_lba) {
    fault_ = kImageCutOff;
    return false;
  }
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
