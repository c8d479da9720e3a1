#include "disc/filters/chd/chd_tracks.h"

#include <cstring>
#include <string_view>

#include "common/byte_order.h"

namespace {

constexpr uint32_t kEntryHeader = 16;
constexpr uint32_t kMaxText = 1024;
constexpr int kMaxEntries = 1000;
constexpr int kMaxTracks = 99;
constexpr uint32_t kCht2 = chd_tag("CHT2");
constexpr uint32_t kChtr = chd_tag("CHTR");
constexpr uint32_t kOtherLayouts[] = {chd_tag("CHGD"), chd_tag("CHGT"), chd_tag("CHCD")};

struct track_text {
  uint64_t number = 0, frames = 0, pregap = 0;
  std::string_view type, pregap_type;
};

// "NAME:value" at the front of text, the value up to the next space.
bool field(std::string_view* text, std::string_view name, std::string_view* value) {
  if (text->substr(0, name.size()) != name || text->size() <= name.size() ||
      (*text)[name.size()] != ':')
    return false;
  text->remove_prefix(name.size() + 1);
  const size_t end = text->find(' ');
  *value = text->substr(0, end);
  text->remove_prefix(end == std::string_view::npos ? text->size() : end + 1);
  return !value->empty();
}

bool number(std::string_view* text, std::string_view name, uint64_t* out) {
  std::string_view value;
  if (!field(text, name, &value) || value.size() > 9) return false;
  *out = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    *out = *out * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

bool parse_track(std::string_view text, bool full, track_text* t) {
  std::string_view subtype, pregap_sub;
  if (!number(&text, "TRACK", &t->number) || !field(&text, "TYPE", &t->type) ||
      !field(&text, "SUBTYPE", &subtype) || !number(&text, "FRAMES", &t->frames))
    return false;
  if (full) {
    uint64_t postgap = 0;
    if (!number(&text, "PREGAP", &t->pregap) || !field(&text, "PGTYPE", &t->pregap_type) ||
        !field(&text, "PGSUB", &pregap_sub) || !number(&text, "POSTGAP", &postgap))
      return false;
  }
  return text.empty();
}

// Stored bytes per sector and whether the type holds 2048-byte data sectors;
// false for a type that is not known.
bool type_layout(std::string_view type, uint32_t* stored, bool* data) {
  struct kind {
    std::string_view name;
    uint32_t stored;
    bool data;
  };
  static constexpr kind kKinds[] = {{"MODE1", 2048, true},          {"MODE1_RAW", 2352, true},
                                    {"MODE2_FORM1", 2048, true},    {"MODE2", 2336, true},
                                    {"MODE2_FORM_MIX", 2336, true}, {"MODE2_RAW", 2352, true},
                                    {"MODE2_FORM2", 2324, false},   {"AUDIO", 2352, false}};
  for (const kind& k : kKinds) {
    if (k.name == type) {
      *stored = k.stored;
      *data = k.data;
      return true;
    }
  }
  return false;
}

}  // namespace

bool chd_find_data_track(image_bytes& file, const chd_header& header, chd_track* track,
                         reason* why) {
  const uint64_t total_frames = header.logical_bytes / kChdFrame;
  uint64_t start = 0;  // logical frame where the next track begins
  int tracks = 0;
  uint64_t at = header.meta_offset;
  for (int entries = 0; at != 0; ++entries) {
    if (entries == kMaxEntries) return fail_with(why, reason_id::chd_metadata_damaged);
    uint8_t head[kEntryHeader];
    if (at > file.size() || kEntryHeader > file.size() - at || !file.read(at, head, sizeof head))
      return fail_with(why, reason_id::chd_metadata_outside);
    const uint32_t tag = static_cast<uint32_t>(be_bytes(head, 4));
    const uint32_t length = static_cast<uint32_t>(be_bytes(head + 5, 3));
    const uint64_t next = be_bytes(head + 8, 8);
    if (length > file.size() - at - kEntryHeader)
      return fail_with(why, reason_id::chd_metadata_outside);
    for (uint32_t other : kOtherLayouts) {
      if (tag == other) return fail_with(why, reason_id::chd_layout_unread);
    }
    if (tag == kCht2 || tag == kChtr) {
      char text[kMaxText];
      if (length == 0 || length > kMaxText || !file.read(at + kEntryHeader, text, length) ||
          text[length - 1] != '\0')
        return fail_with(why, reason_id::chd_track_list_damaged);
      track_text t;
      if (!parse_track(std::string_view(text, length - 1), tag == kCht2, &t) ||
          t.number != static_cast<uint64_t>(tracks) + 1 || t.number > kMaxTracks || t.frames == 0)
        return fail_with(why, reason_id::chd_track_list_damaged);
      ++tracks;
      uint32_t stored = 0;
      bool data = false;
      if (!type_layout(t.type, &stored, &data))
        return fail_with(why, reason_id::chd_track_type_unknown);
      const uint64_t stored_pregap =
          !t.pregap_type.empty() && t.pregap_type[0] == 'V' ? t.pregap : 0;
      if (stored_pregap > t.frames || start + t.frames > total_frames)
        return fail_with(why, reason_id::chd_track_list_misfit);
      if (t.type == "MODE2_FORM2") return fail_with(why, reason_id::chd_no_2048_sectors);
      if (data) {
        track->first_frame = start + stored_pregap;
        track->frames = t.frames - stored_pregap;
        track->stored = stored;
        return true;
      }
      start += t.frames + (4 - t.frames % 4) % 4;  // tracks are padded to 4 frames
    }
    at = next;
  }
  return fail_with(why, tracks == 0 ? reason_id::chd_no_track_list : reason_id::chd_no_data_track);
}
