#include "disc/formats/image_formats.h"

#include <cstring>
#include <new>
#include <string_view>

#include "common/ascii.h"
#include "common/byte_order.h"
#include "disc/filters/ecm/ecm.h"
#include "disc/formats/beside.h"
#include "disc/formats/ccd.h"
#include "disc/formats/cdi.h"
#include "disc/formats/mds.h"
#include "disc/formats/nrg.h"
#include "disc/sectors/cd_parity.h"
#include "platform/path_text.h"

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

bool ecm_check = false;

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

// The track at place opened: its data file when it names one.
probe open_place(const track_place& place, disc_image* disc, reason* why) {
  if (!place.file.empty()) {
    std::unique_ptr<image_bytes> bytes = open_host_bytes(place.file);
    if (bytes == nullptr) return refuse_as(why, reason_id::data_file_unopenable);
    disc->sectors.reset(new (std::nothrow) disc_sectors(std::move(bytes)));
    if (disc->sectors == nullptr) return damage_as(why, reason_id::out_of_memory);
  }
  return settle_track(*disc->sectors, place, &disc->root, why);
}

// A track found by the sectors alone, from byte 0: raw sectors with
// subchannel (2448 or 2368 bytes) or mode 2 sectors without sync and header.
probe content_track(disc_sectors& sectors, iso_extent* root, bool all_strides) {
  static constexpr uint32_t kPlain[] = {kSectorData, kRawSector};
  static constexpr uint32_t kOther[] = {kRawSector + 96, kRawSector + 16, kMode2Stored};
  reason ignored;
  if (all_strides) {
    for (uint32_t stride : kPlain)
      if (settle_track(sectors, {{}, 0, stride}, root, &ignored) == probe::found)
        return probe::found;
  }
  for (uint32_t stride : kOther)
    if (settle_track(sectors, {{}, 0, stride}, root, &ignored) == probe::found) return probe::found;
  return probe::other;
}

// The images whose file ends in a footer or trailer: Nero and DiscJuggler.
probe tailed_track(disc_image* disc, reason* why) {
  track_place place;
  probe kind = nrg_track(disc->sectors->bytes(), &place, why);
  if (kind == probe::other) kind = cdi_track(disc->sectors->bytes(), &place, why);
  if (kind != probe::found) return kind;
  return open_place(place, disc, why);
}

// A descriptor (.mds or .ccd) at path, opened and read; probe::other when
// the file carries neither signature.
probe described_track(const std::filesystem::path& path, image_bytes& file, disc_image* disc,
                      reason* why) {
  char head[16] = {};
  if (!file.read(0, head, std::min<uint64_t>(sizeof head, file.size()))) return probe::other;
  track_place place;
  probe kind = probe::other;
  if (std::memcmp(head, kMdsSignature, sizeof head) == 0) {
    kind = mds_track(file, path, &place, why);
  } else if (ccd_has_signature(std::string_view(head, sizeof head))) {
    kind = ccd_track(file, path, &place, why);
  }
  if (kind != probe::found) return kind;
  return open_place(place, disc, why);
}

// The descriptor that a data file of the given name has beside it.
probe descriptor_beside(const std::filesystem::path& path, disc_image* disc, reason* why) {
  const std::string name = platform_path_text(path.filename());
  const char* ext = nullptr;
  if (ascii_ends_with_folded(name, ".mdf")) ext = ".mds";
  if (ascii_ends_with_folded(name, ".img")) ext = ".ccd";
  if (ext == nullptr) return probe::other;
  const std::filesystem::path descriptor = sibling_with_extension(path, ext);
  if (descriptor.empty()) return probe::other;
  std::unique_ptr<image_bytes> bytes = open_host_bytes(descriptor);
  if (bytes == nullptr) return probe::other;
  return described_track(descriptor, *bytes, disc, why);
}

// The decoded stream of an ECM file, identified as any other image file.
probe ecm_track(disc_image* disc, reason* why) {
  std::unique_ptr<image_bytes> stream = open_ecm(disc->sectors->take_bytes(), ecm_check, why);
  if (stream == nullptr) return probe::damaged;
  uint8_t head[4];
  if (stream->read(0, head, 4) && head[0] == 'E' && head[1] == 'C' && head[2] == 'M')
    return refuse_as(why, reason_id::ecm_in_ecm);
  disc->sectors.reset(new (std::nothrow) disc_sectors(std::move(stream)));
  if (disc->sectors == nullptr) return damage_as(why, reason_id::out_of_memory);
  // Sectors from byte 0 first: a footer is found only from the stream's
  // end, which the index reaches only by reading the whole file.
  if (content_track(*disc->sectors, &disc->root, true) == probe::found) return probe::found;
  const probe kind = tailed_track(disc, why);
  if (kind != probe::other) return kind;
  return refuse_as(why, reason_id::ecm_no_volume);
}

}  // namespace

void set_ecm_check(bool check) { ecm_check = check; }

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
    if (end > file.size() || place.start > end)
      return refuse_as(why, reason_id::track_past_file_end);
    const uint64_t held = (end - place.start) / place.stride;
    if (place.count > held) return damage_as(why, reason_id::data_file_short);
    layout.count = place.count != 0 ? place.count : held;
    if (layout.count < kMinSectors) return refuse_as(why, reason_id::track_too_short);
  }
  const probe kind = data_offset(sectors, place.start + kProbeSector * place.stride, place.stride,
                                 &layout.data_offset, why);
  if (kind != probe::found) return kind;
  sectors.set_layout(layout);
  if (!iso_root(sectors, root)) return refuse_as(why, reason_id::track_no_volume);
  // A descriptor's own count bounds the volume; a track that runs to the
  // end of its file may be cut short and still hold the files asked for.
  uint8_t space[4];
  if (place.count != 0 &&
      (!sectors.read_data(kProbeSector, kVolumeSpaceSize, space, sizeof space) ||
       le32(space) > layout.count))
    return refuse_as(why, reason_id::volume_past_track);
  return probe::found;
}

namespace {

// The format's reader: the descriptors and the names they give take
// allocations, whose failure leaves the image unreadable.
probe open_format(const std::filesystem::path& path, disc_image* disc, reason* why) {
  image_bytes& file = disc->sectors->bytes();
  uint8_t head[4] = {};
  if (file.size() >= sizeof head && file.read(0, head, sizeof head) && head[0] == 'E' &&
      head[1] == 'C' && head[2] == 'M') {
    if (head[3] != kEcmMagic[3]) return refuse_as(why, reason_id::ecm_reloaded);
    return ecm_track(disc, why);
  }
  probe kind = described_track(path, file, disc, why);
  if (kind == probe::other) kind = descriptor_beside(path, disc, why);
  if (kind == probe::other) kind = tailed_track(disc, why);
  if (kind == probe::other) kind = content_track(*disc->sectors, &disc->root, false);
  return kind;
}
}  // namespace

probe open_image_format(const std::filesystem::path& path, disc_image* disc, reason* why) {
  try {
    return open_format(path, disc, why);
  } catch (const std::bad_alloc&) {
    return damage_as(why, reason_id::out_of_memory);
  }
}
