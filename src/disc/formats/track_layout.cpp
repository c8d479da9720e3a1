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
constexpr uint32_t kSubheaderBytes = 8;  // four bytes, written twice
constexpr size_t kVolumeSpaceSize = 80;  // in the primary volume descriptor

bool known_stride(uint32_t stride) {
  return stride == kSectorData || stride == kMode2Stored || stride == kRawSector ||
         stride == kRawSector + 16 || stride == kRawSector + 96;
}

// Where the user data lies in sectors of stride bytes, told by the probe
// sector at position.
probe data_offset(disc_sectors& sectors, uint64_t position, uint32_t stride, uint32_t* offset,
                  reason* why) {
  if (stride == kSectorData) {
    *offset = 0;
    return probe::found;
  }
  uint8_t head[kMode2Data];
  if (stride == kMode2Stored) {
    if (!sectors.read_bytes(position, head, kSubheaderBytes))
      return damage_as(why, reason_id::track_cut_short);
    if (std::memcmp(head, head + 4, 4) != 0) return refuse_as(why, reason_id::track_no_subheader);
    if ((head[kSubmodeByte] & kSubmodeForm2) != 0) return refuse_as(why, reason_id::track_form_2);
    *offset = kSubheaderBytes;
    return probe::found;
  }
  if (!sectors.read_bytes(position, head, sizeof head))
    return damage_as(why, reason_id::track_cut_short);
  if (std::memcmp(head, kCdSync, sizeof kCdSync) != 0)
    return refuse_as(why, reason_id::track_no_sync);
  if (head[kModeByte] == 1) {
    *offset = kMode1Data;
  } else if (head[kModeByte] == 2 && (head[16 + kSubmodeByte] & kSubmodeForm2) == 0) {
    *offset = kMode2Data;
  } else if (head[kModeByte] == 2) {
    return refuse_as(why, reason_id::track_form_2);
  } else {
    return refuse_as(why, reason_id::track_mode_unknown);
  }
  return probe::found;
}

}  // namespace

probe settle_track(disc_sectors& sectors, const track_place& place, iso_extent* root, reason* why) {
  if (!known_stride(place.stride)) return refuse_as(why, reason_id::sector_size_unknown);
  image_bytes& file = sectors.bytes();
  sector_layout layout{place.start, place.stride, 0, 0};
  if (place.end == 0 && place.count == 0) {
    // A track that runs to the end of its file: its size is not needed,
    // which spares a stream that learns it only by reading through.
    if (!file.holds(place.start)) return refuse_as(why, reason_id::track_past_file_end);
    if (!file.holds(place.start + uint64_t{kMinSectors} * place.stride))
      return refuse_as(why, reason_id::track_too_short);
  } else {
    const uint64_t end = place.end != 0 ? place.end : file.size();
    if (end > file.size() || (place.count == 0 && place.start > end))
      return refuse_as(why, reason_id::track_past_file_end);
    const uint64_t held = place.start < end ? (end - place.start) / place.stride : 0;
    layout.count = place.count != 0 ? place.count : held;
    // A file shorter than the track its descriptor gives is cut short: the
    // sectors still there are read, those past its end are not.
    if (place.count > held && held < kMinSectors) return damage_as(why, reason_id::data_file_short);
    if (layout.count < kMinSectors) return refuse_as(why, reason_id::track_too_short);
  }
  const probe kind = data_offset(sectors, place.start + kProbeSector * place.stride, place.stride,
                                 &layout.data_offset, why);
  if (kind != probe::found) return kind;
  sectors.set_layout(layout);
  if (!iso_root(sectors, root)) {
    // A volume descriptor that fails its own check is damage, not a
    // stranger, when it still shows itself as one.
    uint8_t first;
    uint8_t id[6];
    if (!sectors.read_data(kProbeSector, 0, &first, 1) &&
        sectors.why().id == reason_id::sector_edc_failed &&
        sectors.read_bytes(layout.start + kProbeSector * layout.size + layout.data_offset, id,
                           sizeof id) &&
        std::memcmp(id + 1, "CD001", 5) == 0)
      return damage_as(why, reason(reason_id::sector_edc_failed, kProbeSector));
    return refuse_as(why, reason_id::track_no_volume);
  }
  // A descriptor's own count bounds the volume; a track that runs to the
  // end of its file may be cut short and still hold the files asked for.
  uint8_t space[4];
  if (place.count != 0 &&
      (!sectors.read_data(kProbeSector, kVolumeSpaceSize, space, sizeof space) ||
       le32(space) > layout.count))
    return refuse_as(why, reason_id::volume_past_track);
  return probe::found;
}

probe find_layout(disc_sectors& sectors, uint64_t start, uint32_t stride, iso_extent* root,
                  reason* why) {
  reason found;
  const probe kind = settle_track(sectors, {{}, start, stride}, root, &found);
  if (kind == probe::found) return kind;
  if (found.id == reason_id::sector_edc_failed) return damage_as(why, found);
  return probe::other;
}

probe open_sectors(const std::filesystem::path& path, disc_image* disc, reason* why) {
  std::unique_ptr<image_bytes> bytes = open_host_image_bytes(path);
  if (bytes == nullptr) return refuse_as(why, reason_id::not_openable_as_file);
  disc->sectors.reset(new (std::nothrow) disc_sectors(std::move(bytes)));
  if (disc->sectors == nullptr) return damage_as(why, reason_id::out_of_memory);
  return probe::found;
}

probe open_place(const track_place& place, disc_image* disc, reason* why) {
  if (!place.file.empty()) {
    std::unique_ptr<image_bytes> bytes = open_host_image_bytes(place.file);
    if (bytes == nullptr) return refuse_as(why, reason_id::data_file_unopenable);
    disc->sectors.reset(new (std::nothrow) disc_sectors(std::move(bytes)));
    if (disc->sectors == nullptr) return damage_as(why, reason_id::out_of_memory);
  }
  return settle_track(*disc->sectors, place, &disc->root, why);
}
