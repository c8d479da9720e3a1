#include "disc/formats/image_open.h"

#include <algorithm>
#include <new>
#include <string>

#include "disc/filters/image_filter.h"
#include "disc/formats/disc_format.h"
#include "disc/formats/track_layout.h"

namespace {

// The first n bytes of the image in disc, zero past its end; false when
// they cannot be read.
bool read_head(disc_image* disc, uint8_t* head, size_t n) {
  image_bytes& bytes = disc->sectors->bytes();
  std::fill(head, head + n, uint8_t{0});
  if (bytes.read(0, head, static_cast<size_t>(std::min<uint64_t>(n, bytes.size())))) return true;
  std::fill(head, head + n, uint8_t{0});
  return false;
}

// Where the bytes of an image come from.
enum class origin {
  host_file,  // the file at path
  held,       // bytes given without a file: no name, and none beside them
  decoded,    // a filter's output: none beside it, its end reached only by decoding it whole
};

// The data track of the image in disc->sectors: a filter's file decoded
// first, then each format of the table tried in turn. Without a host file
// the formats that read files beside it or know it by its name are not
// tried, and in a decoded image, or one whose end is far (read forward
// only), the formats found from its end come last.
// probe::other when no format finds a volume, with *why untouched.
probe open_data_track(const std::filesystem::path& path, disc_image* disc, reason* why,
                      origin from) {
  const bool decoded = from == origin::decoded;
  // No format tried in a decoded image looks at its head.
  uint8_t head[kFormatHead] = {};
  const image_filter* filter = decoded || !read_head(disc, head, sizeof head)
                                   ? nullptr
                                   : find_image_filter(head, disc->sectors->file_size());
  if (filter != nullptr) {
    if (disc->kind == nullptr) disc->kind = filter->kind;
    filtered_image image = filter->open(disc->sectors->take_bytes(), why);
    if (image.bytes == nullptr) return image.damaged ? probe::damaged : probe::refused;
    disc->sectors.reset(new (std::nothrow) disc_sectors(std::move(image.bytes)));
    if (disc->sectors == nullptr) return damage_as(why, reason_id::out_of_memory);
    if (image.sector_size != 0) {
      // One data track of known sectors: a hunk that the volume descriptor
      // lies in and that cannot be decoded leaves it unreadable.
      const probe kind = find_layout(*disc->sectors, 0, image.sector_size, &disc->root, why);
      if (kind != probe::other) return kind;
      if (!disc->sectors->bytes().why().empty())
        return damage_as(why, disc->sectors->bytes().why());
      return refuse_as(why, filter->none_inside);
    }
    const probe kind = open_data_track(path, disc, why, origin::decoded);
    return kind != probe::other ? kind : refuse_as(why, filter->none_inside);
  }
  const format_file file{path, disc->sectors->bytes(), head};
  const bool end_last = decoded || disc->sectors->bytes().end_is_far();
  for (bool late : {false, true}) {
    for (const disc_format* format : disc_formats()) {
      if (from != origin::host_file && (format->traits & (kNamesFiles | kByName)) != 0) continue;
      if (late != (end_last && (format->traits & kReadsEnd) != 0)) continue;
      if (format->claims != nullptr && !format->claims(file)) continue;
      const probe kind = format->open(file, disc, why);
      if (kind == probe::other) continue;
      if (disc->kind == nullptr) disc->kind = format_kind(*format, path);
      return kind;
    }
  }
  return probe::other;
}

// The data track of the image in disc->sectors, as open_data_track finds
// it. The descriptors and the names they give take allocations, whose
// failure leaves the image unreadable.
probe open_track(const std::filesystem::path& path, disc_image* disc, reason* found, origin from) {
  try {
    return open_data_track(path, disc, found, from);
  } catch (const std::bad_alloc&) {
    return damage_as(found, reason_id::out_of_memory);
  }
}

// What the probe of an image comes to, with *why set from found.
source_outcome outcome_of(probe kind, const reason& found, reason* why) {
  if (why != nullptr) *why = found;
  switch (kind) {
    case probe::found:
      return source_outcome::opened;
    case probe::damaged:
      return source_outcome::unreadable;
    case probe::refused:
      return source_outcome::not_disc;
    case probe::other:
      break;
  }
  if (why != nullptr && found.empty()) *why = reason_id::not_a_disc_image;
  return source_outcome::not_disc;
}

}  // namespace

source_outcome open_disc(const std::filesystem::path& path, disc_image* disc, reason* why) {
  reason found;
  probe kind = open_sectors(path, disc, &found);
  if (kind == probe::found) kind = open_track(path, disc, &found, origin::host_file);
  return outcome_of(kind, found, why);
}

source_outcome open_disc(std::unique_ptr<image_bytes> bytes, disc_image* disc, reason* why) {
  reason found;
  // No bytes: the caller ran out of memory making them.
  disc->sectors.reset(bytes != nullptr ? new (std::nothrow) disc_sectors(std::move(bytes))
                                       : nullptr);
  const probe kind = disc->sectors != nullptr ? open_track({}, disc, &found, origin::held)
                                              : damage_as(&found, reason_id::out_of_memory);
  return outcome_of(kind, found, why);
}
