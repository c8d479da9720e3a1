#include "disc/sectors/sectors.h"

#include <algorithm>

bool disc_sectors::read_bytes(uint64_t position, void* out, size_t length) {
  const bool held = length == 0 ? bytes_->holds(position) : bytes_->read(position, out, length);
  if (!held)
    why_ = !bytes_->why().empty() && length != 0 ? bytes_->why() : reason(reason_id::image_cut_off);
  return held;
}

reason_id disc_sectors::ended_by(reason_id otherwise) const {
  const reason_id damage = bytes_->ended_by();
  return damage != reason_id::none ? damage : otherwise;
}

bool disc_sectors::holds(uint64_t lba, uint32_t bytes) {
  if (bytes == 0) return true;
  // Both below 2^33: the last byte's position cannot overflow. The last
  // sector whole: a track's sectors are read whole or not at all.
  if (lba >> 33 == 0 &&
      bytes_->holds(layout_.start + (lba + (bytes - 1) / kSectorData + 1) * layout_.size))
    return true;
  why_ = ended_by(reason_id::image_ends_in_file);
  return false;
}

bool disc_sectors::read_data(uint64_t lba, uint64_t offset, void* out, size_t length) {
  // Sector numbers come from the image itself; one far past any disc (whose
  // position could overflow) is simply not held by it.
  if (lba >> 33 != 0 || offset / kSectorData >> 33 != 0) {
    why_ = reason_id::image_cut_off;
    return false;
  }
  uint64_t sector = lba + offset / kSectorData;
  uint32_t within = static_cast<uint32_t>(offset % kSectorData);
  // A track that ends before its file (chunks or a descriptor follow it)
  // holds no sector past its end.
  const uint64_t last = sector + (within + uint64_t{length} - 1) / kSectorData;
  if (layout_.count != 0 && length > 0 && last >= layout_.count) return false;
  // A track that runs to the end of its file holds its last sector only whole.
  const auto whole = [this, last, length] {
    if (layout_.count != 0 || length == 0 ||
        bytes_->holds(layout_.start + (last + 1) * layout_.size))
      return true;
    why_ = ended_by(reason_id::image_cut_off);
    return false;
  };
  // Cooked sectors lie back to back: the whole run is one read.
  if (layout_.size == kSectorData && layout_.data_offset == 0)
    return read_bytes(layout_.start + sector * kSectorData + within, out, length) && whole();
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
  return whole();
}
