#include "disc/sectors/sectors.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "disc/sectors/sector_check.h"

namespace {

constexpr uint8_t kNotSeen = 0;
constexpr uint8_t seen_as(sector_verdict verdict) { return static_cast<uint8_t>(verdict) + 1; }

}  // namespace

void disc_sectors::set_layout(const sector_layout& layout) {
  layout_ = layout;
  seen_.clear();
  repairs_.clear();
}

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
  // Every stride settle_track takes fits a run.
  if (layout_.size > sizeof run_ / kRunSectors) {
    why_ = reason_id::sector_size_unknown;
    return false;
  }
  auto* dest = static_cast<char*>(out);
  const int mode = checked_mode();
  while (length > 0) {
    // Raw sectors come a run at a time, each checked as it comes.
    const uint64_t count =
        std::min<uint64_t>(kRunSectors, (within + uint64_t{length} - 1) / kSectorData + 1);
    if (!read_run(sector, count, mode)) return false;
    for (uint64_t i = 0; i < count; ++i) {
      const size_t chunk = std::min<size_t>(length, kSectorData - within);
      std::memcpy(dest, run_ + i * layout_.size + layout_.data_offset + within, chunk);
      dest += chunk;
      length -= chunk;
      within = 0;
    }
    sector += count;
  }
  return whole();
}

int disc_sectors::checked_mode() const {
  if (layout_.size == kMode2Stored) return 2;
  if (layout_.size < kRawSector) return 0;
  return layout_.data_offset == 16 ? 1 : 2;
}

uint32_t disc_sectors::head() const {
  return layout_.size == kMode2Stored ? kRawSector - kMode2Stored : 0;
}

bool disc_sectors::read_run(uint64_t sector, uint64_t count, int mode) {
  // Of each sector the bytes up to its EDC (its parity is read only when
  // the EDC fails); its user data alone where the image makes its codes.
  const uint32_t data_end = layout_.data_offset + kSectorData;
  const uint32_t edc_end = mode != 0 ? cd_edc_end(mode) - head() : data_end;
  const uint64_t position = layout_.start + sector * layout_.size;
  const bool made = mode != 0 && bytes_->makes_codes(position);
  const auto failed = [this] {
    why_ = !bytes_->why().empty() ? bytes_->why() : reason(reason_id::image_cut_off);
    return false;
  };
  if (!bytes_->read_pieces(position, layout_.size, made ? data_end : edc_end, count, run_))
    return failed();
  // Whether a sector is checked is its own affair, not the run's: an image
  // whose records do not line up with the sectors makes some codes and not
  // others, and a sector must read the same whichever run holds it.
  for (uint64_t i = 0; mode != 0 && i < count; ++i) {
    uint8_t* stored = run_ + i * layout_.size;
    const uint64_t at = position + i * layout_.size;
    const bool makes = i == 0 ? made : bytes_->makes_codes(at);
    if (makes) continue;
    if (made && !bytes_->read(at + data_end, stored + data_end, edc_end - data_end))
      return failed();
    if (!check_stored(sector + i, stored, mode)) return false;
  }
  return true;
}

bool disc_sectors::check_stored(uint64_t sector, uint8_t* stored, int mode) {
  const uint8_t verdict = seen(sector);
  if (verdict == seen_as(sector_verdict::sound) || verdict == seen_as(sector_verdict::unchecked))
    return true;
  const uint32_t number = static_cast<uint32_t>(sector);
  if (verdict == seen_as(sector_verdict::damaged)) {
    why_ = reason(reason_id::sector_edc_failed, number);
    return false;
  }
  // A sector stored without sync and header is checked with them put back
  // (mode 2 leaves its header out of both codes).
  const uint32_t head = this->head();
  const uint32_t piece = cd_edc_end(mode) - head;
  uint8_t whole[kRawSector];
  uint8_t* raw = stored;
  if (head != 0) {
    raw = whole;
    std::memset(raw, 0, head);
    std::memcpy(raw + head, stored, piece);
  }
  sector_verdict found = cd_check_edc(raw, mode);
  if (found == sector_verdict::damaged) {
    // Its parity now, to mend it with.
    const uint64_t rest = layout_.start + sector * layout_.size + piece;
    if (!read_bytes(rest, raw + head + piece, kRawSector - head - piece)) return false;
    found = cd_check_sector(raw, mode);
    if (head != 0) std::memcpy(stored, raw + head, kSectorData + layout_.data_offset);
  }
  // A verdict that cannot be kept for want of memory is found again next time.
  try {
    if (sector >= seen_.size()) seen_.resize(std::max<uint64_t>(sector + 1, seen_.size() * 2));
    if (found == sector_verdict::repaired && verdict == kNotSeen) repairs_.push_back(number);
    seen_[sector] = seen_as(found);
  } catch (const std::bad_alloc&) {
  }
  if (found != sector_verdict::damaged) return true;
  why_ = reason(reason_id::sector_edc_failed, number);
  return false;
}

bool disc_sectors::take_repair(reason* note) {
  if (repairs_.empty()) return false;
  *note = reason(reason_id::sector_repaired, repairs_.front());
  repairs_.erase(repairs_.begin());
  return true;
}
