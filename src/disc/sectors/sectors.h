// The sectors of a disc image: cooked images store the 2048 user data bytes
// of each sector alone, raw images whole 2352-byte sectors (some with 16 or 96
// bytes of subchannel after each, some without their 16 bytes of sync and
// header) with the user data at an offset that the sector's mode decides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "disc/sectors/image_bytes.h"

inline constexpr uint32_t kSectorData = 2048;
inline constexpr uint32_t kRawSector = 2352;
inline constexpr uint32_t kMode2Stored = 2336;  // mode 2 without sync and header

// Where the user data of each logical sector lies in the image.
struct sector_layout {
  uint64_t start = 0;           // byte offset of logical sector 0 (the data track's start)
  uint32_t size = kSectorData;  // bytes stored per sector
  uint32_t data_offset = 0;     // offset of the user data within a stored sector
  uint64_t count = 0;           // sectors of the data track; 0 when only the file bounds it
};

class disc_sectors {
public:
  explicit disc_sectors(std::unique_ptr<image_bytes> bytes) : bytes_(std::move(bytes)) {}
  uint64_t file_size() const { return bytes_->size(); }
  image_bytes& bytes() { return *bytes_; }
  // Hands the bytes over (to a reader that wraps them); the sectors are empty after.
  std::unique_ptr<image_bytes> take_bytes() { return std::move(bytes_); }

  // A layout of its own: what was checked under the last is forgotten.
  void set_layout(const sector_layout& layout);
  const sector_layout& layout() const { return layout_; }

  // Copies length bytes of user data into out, from byte offset of the run of
  // sectors that begins at logical sector lba. Touches only the sectors that
  // hold them. False when the image does not hold every byte asked for, or
  // when a raw sector among them fails its EDC and its parity cannot mend it.
  // Each raw sector of mode 1 or mode 2 form 1 is checked the first time it
  // is read; one its parity mends is read mended and noted once.
  bool read_data(uint64_t lba, uint64_t offset, void* out, size_t length);

  // Has the image make ready (image_bytes::read_ahead) the stored sectors
  // that read_data(lba, offset, ..., length) will read; nothing is read or
  // checked. False once the image keeps no more.
  bool read_ahead(uint64_t lba, uint64_t offset, uint64_t length);

  // Copies length bytes from byte position of the image itself.
  bool read_bytes(uint64_t position, void* out, size_t length);

  // Whether the image holds every sector of a run of bytes of user data from
  // logical sector lba; when not, why() says what ended it (the damage that
  // cuts it short, else image_ends_in_file).
  bool holds(uint64_t lba, uint32_t bytes);

  // Why the last failed read failed.
  const reason& why() const { return why_; }

  // The next sector mended since the last call, as a sector_repaired
  // reason; false when none is left to tell.
  bool take_repair(reason* note);

private:
  // The mode whose codes the stored sectors carry: 1 or 2, 0 for cooked ones.
  int checked_mode() const;
  // The bytes of a raw sector not stored (sync and header of 2336-byte ones).
  uint32_t head() const;
  // What became of sector's check: 0 when it was never checked, else
  // 1 + its sector_verdict.
  uint8_t seen(uint64_t sector) const { return sector < seen_.size() ? seen_[sector] : 0; }
  // Reads count stored sectors from sector into run_ (of each, the bytes up
  // to the EDC, or to the user data's end when unchecked), checking each raw
  // one (mended in place when it can be); false when one fails or cannot be read.
  bool read_run(uint64_t sector, uint64_t count, int mode);
  // Checks the stored sector once by its own codes; false when it is damage.
  bool check_stored(uint64_t sector, uint8_t* stored, int mode);
  // The damage that cuts the image short, else otherwise.
  reason_id ended_by(reason_id otherwise) const;

  std::unique_ptr<image_bytes> bytes_;
  sector_layout layout_;
  reason why_;
  std::vector<uint8_t> seen_;      // by sector, as seen() tells it
  std::vector<uint32_t> repairs_;  // sectors mended and not yet told
  // The stored sectors of the last run read: up to kRunSectors of the
  // largest stride (2352 bytes and 96 of subchannel).
  static constexpr uint64_t kRunSectors = 16;
  uint8_t run_[kRunSectors * (kRawSector + 96)];
};
