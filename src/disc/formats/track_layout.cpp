#include "disc/formats/track_layout.h"

#include <cstring>
#include <new>

#include "common/byte_order.h"
#include "disc/sectors/cd_parity.h"

namespace {

constexpr uint64_t kProbeSector = 16;               // the primary volume descriptor's
constexpr uint64_t kMinSectors = kProbeSector + 1;  // up to the volume descriptor
constexpr size_t kModeByte = 15;
constexpr size_t kSubmodeByte = 2;  // of a subheader
constexpr uint8_t kSubmodeForm2 = 0x20;
constexpr uint32_t kMode1Data = 16;
constexpr uint32_t kMode2Data = 24;
constexpr uint32_t kMode2Stored = 2336;  // no sync and header: subheader, then data
constexpr uint32_t kSubheaderBytes = 8;  // four bytes, written twice
constexpr size_t kVolumeSpaceSize = 80;  // in the primary volume descriptor

bool known_stride(uint32_t stride) {
  return stride == kSectorData || stride == kMode2Stored || stride == kRawSector ||
         stride == kRawSector + 16 || stride == kRawSector + 96;
}

// Where the user data lies in sectors of stride bytes, told by the probe
// sector at position.
probe data_offset(disc_sectors& sectors, uint64_t position, uint32_t stride, uint32_t* offset,
                  std::string* why) {
  if (stride == kSectorData) {
    *offset = 0;
    return probe::found;
  }
  uint8_t head[kMode2Data];
  if (stride == kMode2Stored) {
    if (!sectors.read_bytes(position, head, kSubheaderBytes))
      return damage_as(why, "the data track is cut short");
    if (std::memcmp(head, head + 4, 4) != 0)
      return refuse_as(why, "the data track's sectors have no mode 2 subheader");
    if ((head[kSubmodeByte] & kSubmodeForm2) != 0)
      return refuse_as(why, "the data track is mode 2 form 2");
    *offset = kSubheaderBytes;
    return probe::found;
  }
  if (!sectors.read_bytes(position, head, sizeof head))
    return damage_as(why, "the data track is cut short");
  if (std::memcmp(head, kCdSync, sizeof kCdSync) != 0)
    return refuse_as(why, "the data track's sectors have no sync pattern");
  if (head[kModeByte] == 1) {
    *offset = kMode1Data;
  } else if (head[kModeByte] == 2 && (head[16 + kSubmodeByte] & kSubmodeForm2) == 0) {
    *offset = kMode2Data;
  } else if (head[kModeByte] == 2) {
    return refuse_as(why, "the data track is mode 2 form 2");
  } else {
    return refuse_as(why, "the data track's sectors are neither mode 1 nor mode 2");
  }
  return probe::found;
}

}  // namespace

probe settle_track(disc_sectors& sectors, const track_place& place, iso_extent* root,
                   std::string* why) {
  if (!known_stride(place.stride)) return refuse_as(why, "unknown sector size");
  image_bytes& file = sectors.bytes();
  sector_layout layout{place.start, place.stride, 0, 0};
  if (place.end == 0 && place.count == 0) {
    // A track that runs to the end of its file: its size is not needed,
    // which spares a stream that learns it only by reading through.
    if (!file.holds(place.start))
      return refuse_as(why, "the data track lies past the end of its file");
    if (!file.holds(place.start + uint64_t{kMinSectors} * place.stride))
      return refuse_as(why, "the data track is too short for a volume");
  } else {
    const uint64_t end = place.end != 0 ? place.end : file.size();
    if (end > file.size() || place.start > end)
      return refuse_as(why, "the data track lies past the end of its file");
    const uint64_t held = (end - place.start) / place.stride;
    if (place.count > held) return damage_as(why, "the data file is shorter than its track");
    layout.count = place.count != 0 ? place.count : held;
    if (layout.count < kMinSectors)
      return refuse_as(why, "the data track is too short for a volume");
  }
  const probe kind = data_offset(sectors, place.start + kProbeSector * place.stride, place.stride,
                                 &layout.data_offset, why);
  if (kind != probe::found) return kind;
  sectors.set_layout(layout);
  if (!iso_root(sectors, root)) return refuse_as(why, "the data track holds no ISO 9660 volume");
  // A descriptor's own count bounds the volume; a track that runs to the
  // end of its file may be cut short and still hold the files asked for.
  uint8_t space[4];
  if (place.count != 0 &&
      (!sectors.read_data(kProbeSector, kVolumeSpaceSize, space, sizeof space) ||
       le32(space) > layout.count))
    return refuse_as(why, "the volume is larger than its data track");
  return probe::found;
}

bool find_layout(disc_sectors& sectors, uint64_t start, uint32_t stride, iso_extent* root) {
  std::string ignored;
  return settle_track(sectors, {{}, start, stride}, root, &ignored) == probe::found;
}

bool open_sectors(const std::filesystem::path& path, disc_image* disc) {
  std::unique_ptr<image_bytes> bytes = open_host_image_bytes(path);
  if (bytes == nullptr) return false;
  disc->sectors.reset(new (std::nothrow) disc_sectors(std::move(bytes)));
  return disc->sectors != nullptr;
}

probe open_place(const track_place& place, disc_image* disc, std::string* why) {
  if (!place.file.empty()) {
    std::unique_ptr<image_bytes> bytes = open_host_image_bytes(place.file);
    if (bytes == nullptr) return refuse_as(why, "the data file cannot be opened");
    disc->sectors.reset(new (std::nothrow) disc_sectors(std::move(bytes)));
    if (disc->sectors == nullptr) return refuse_as(why, "out of memory");
  }
  return settle_track(*disc->sectors, place, &disc->root, why);
}
