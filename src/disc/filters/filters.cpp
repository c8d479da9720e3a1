// The table of filters.
#include <cstring>

#include "common/run_context.h"
#include "disc/filters/chd/chd_header.h"
#include "disc/filters/ecm/ecm.h"
#include "disc/filters/image_filter.h"
#ifdef TESK_CHD
#include "disc/filters/chd/chd_codecs.h"
#include "disc/filters/chd/chd_image.h"
#endif

namespace {

// Looks at three bytes only, so a file whose fourth byte differs is still claimed here and
// ecm_open can refuse it with a reason of its own.
bool ecm_probe(const uint8_t* head, uint64_t size) {
  return size >= sizeof kEcmMagic && head[0] == 'E' && head[1] == 'C' && head[2] == 'M';
}

filtered_image ecm_open(std::unique_ptr<image_bytes> file, reason* why) {
  filtered_image out;
  uint8_t head[sizeof kEcmMagic];
  if (!file->read(0, head, sizeof head) || head[3] != kEcmMagic[3]) {
    *why = reason_id::ecm_reloaded;
    return out;
  }
  // open_ecm takes the file over, so the check of head[3] has to come before this call.
  std::unique_ptr<image_bytes> stream = open_ecm(std::move(file), run_state().ecm_check, why);
  if (stream == nullptr) {
    out.damaged = true;
    return out;
  }
  // One layer only is decoded: a stream that itself starts with the three letters is refused, with
  // damaged left false.
  if (stream->read(0, head, sizeof head) && ecm_probe(head, sizeof head)) {
    *why = reason_id::ecm_in_ecm;
    return out;
  }
  out.bytes = std::move(stream);
  return out;
}

bool chd_probe(const uint8_t* head, uint64_t size) {
  // head is zero past the file's end, so the length is cut to the real bytes: a file of 5 bytes
  // passes 5, not 8.
  return chd_has_tag(head, static_cast<size_t>(std::min<uint64_t>(size, kFilterHead)));
}

filtered_image chd_open(std::unique_ptr<image_bytes> file, reason* why) {
  filtered_image out;
#ifdef TESK_CHD
  std::unique_ptr<chd_image> image;
  out.damaged = open_chd(std::move(file), &image, why) == source_outcome::unreadable;
  // Has to be read before the next line moves image away.
  if (image != nullptr) out.sector_size = image->sector_size();
  out.bytes = std::move(image);
#else
  (void)file;
  *why = reason_id::chd_not_built_in;
#endif
  return out;
}

#ifdef TESK_CHD
constexpr bool kChdBuiltIn = true;
const char* chd_notes() { return chd_codec_names(); }
#else
// The table keeps its CHD entry without the codecs, so such a file is still claimed and then
// refused by name.
constexpr bool kChdBuiltIn = false;
const char* chd_notes() { return nullptr; }
#endif

// ECM first: the cheaper check, though the two signatures exclude each other.
constexpr image_filter kFilters[] = {
    {"ECM", ".ecm", 90, true, nullptr, ecm_probe, ecm_open, reason_id::ecm_no_volume, "ecm"},
    {"CHD", ".chd", 40, kChdBuiltIn, chd_notes, chd_probe, chd_open, reason_id::chd_no_volume,
     "chd"},
};

}  // namespace

std::span<const image_filter> image_filters() { return kFilters; }

const image_filter* find_image_filter(const uint8_t* head, uint64_t size) {
  for (const image_filter& filter : kFilters)
    if (filter.probe(head, size)) return &filter;
  return nullptr;
}
