// The sectors of a disc image held in one host file: cooked images store the
// 2048 user data bytes of each sector alone, raw images whole 2352-byte
// sectors with the user data at an offset that the sector's mode decides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

inline constexpr uint32_t kSectorData = 2048;
inline constexpr uint32_t kRawSector = 2352;

// Where the user data of each logical sector lies in the host file.
struct sector_layout {
  uint64_t start = 0;           // byte offset of logical sector 0 (the data track's start)
  uint32_t size = kSectorData;  // bytes stored per sector
  uint32_t data_offset = 0;     // offset of the user data within a stored sector
};

class disc_sectors {
public:
  // Opens the host file for reading; is_open() tells whether that worked.
  explicit disc_sectors(const std::filesystem::path& path);
  bool is_open() const { return open_; }
  uint64_t file_size() const { return file_size_; }

  void set_layout(const sector_layout& layout) { layout_ = layout; }
  const sector_layout& layout() const { return layout_; }

  // Copies length bytes of user data into out, from byte offset of the run of
  // sectors that begins at logical sector lba. Touches only the sectors that
  // hold them. False when the image does not hold every byte asked for.
  bool read_data(uint64_t lba, uint64_t offset, void* out, size_t length);

  // Copies length bytes from byte position of the host file itself.
  bool read_bytes(uint64_t position, void* out, size_t length);

private:
  std::ifstream in_;
  bool open_ = false;
  uint64_t file_size_ = 0;
  sector_layout layout_;
};
