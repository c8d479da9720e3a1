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
// Frames of the track's pregap that its frames hold (a pregap of type V... is
// stored; any other is not).
uint64_t stored_pregap(const track_text& t) {
  return !t.pregap_type.empty() && t.pregap_type[0] == 'V' ? t.pregap : 0;
}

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

// Walks the metadata's track list in order, each track checked and placed:
// visit(text, first frame, stored bytes, data) returns true to stop there.
// False with *why set when the list is damaged or names a layout that is not
// read; *tracks counts the tracks seen.
template <class Visit>
bool walk_tracks(image_bytes& file, const chd_header& header, reason* why, int* tracks,
                 bool* stopped, Visit visit) {
  const uint64_t total_frames = header.logical_bytes / kChdFrame;
  uint64_t start = 0;  // logical frame where the next track begins
  *tracks = 0;
  *stopped = false;
  uint64_t at = header.meta_offset;
  for (int entries = 0; at != 0; ++entries) {
    if (entries == kMaxEntries) return fail_with(why, reason_id::chd_metadata_damaged);
    chd_metadata_entry entry;
    if (!chd_metadata_at(file, at, &entry, why)) return false;
    for (uint32_t other : kOtherLayouts) {
      if (entry.tag == other) return fail_with(why, reason_id::chd_layout_unread);
    }
    if (entry.tag == kCht2 || entry.tag == kChtr) {
      char text[kMaxText];
      const uint32_t length = entry.length;
      if (length == 0 || length > kMaxText || !file.read(entry.data, text, length) ||
          text[length - 1] != '\0')
        return fail_with(why, reason_id::chd_track_list_damaged);
      track_text t;
      if (!parse_track(std::string_view(text, length - 1), entry.tag == kCht2, &t) ||
          t.number != static_cast<uint64_t>(*tracks) + 1 || t.number > kMaxTracks || t.frames == 0)
        return fail_with(why, reason_id::chd_track_list_damaged);
      ++*tracks;
      uint32_t stored = 0;
      bool data = false;
      if (!type_layout(t.type, &stored, &data))
        return fail_with(why, reason_id::chd_track_type_unknown);
      if (stored_pregap(t) > t.frames || start + t.frames > total_frames)
        return fail_with(why, reason_id::chd_track_list_misfit);
      if (visit(t, start, stored, data)) {
        *stopped = true;
        return true;
      }
      start += t.frames + (4 - t.frames % 4) % 4;  // tracks are padded to 4 frames
    }
    at = entry.next;
  }
  return true;
}

}  // namespace

bool chd_metadata_at(image_bytes& file, uint64_t at, chd_metadata_entry* entry, reason* why) {
  uint8_t head[kEntryHeader];
  if (at > file.size() || kEntryHeader > file.size() - at || !file.read(at, head, sizeof head))
    return fail_with(why, reason_id::chd_metadata_outside);
  entry->tag = static_cast<uint32_t>(be_bytes(head, 4));
  entry->flags = head[4];
  entry->length = static_cast<uint32_t>(be_bytes(head + 5, 3));
  entry->next = be_bytes(head + 8, 8);
  entry->data = at + kEntryHeader;
  if (entry->length > file.size() - at - kEntryHeader)
    return fail_with(why, reason_id::chd_metadata_outside);
  return true;
}

bool chd_find_data_track(image_bytes& file, const chd_header& header, chd_track* track,
                         reason* why) {
  int tracks = 0;
  bool found = false;
  reason_id refused = reason_id::none;
  const auto visit = [&](const track_text& t, uint64_t start, uint32_t stored, bool data) {
    if (t.type == "MODE2_FORM2") {
      refused = reason_id::chd_no_2048_sectors;
      return true;
    }
    if (!data) return false;
    const uint64_t pregap = stored_pregap(t);
    track->first_frame = start + pregap;
    track->frames = t.frames - pregap;
    track->stored = stored;
    return true;
  };
  if (!walk_tracks(file, header, why, &tracks, &found, visit)) return false;
  if (refused != reason_id::none) return fail_with(why, refused);
  if (found) return true;
  return fail_with(why, tracks == 0 ? reason_id::chd_no_track_list : reason_id::chd_no_data_track);
}

bool chd_list_tracks(image_bytes& file, const chd_header& header,
                     std::vector<chd_listed_track>* list, reason* why) {
  int tracks = 0;
  bool stopped = false;
  list->clear();
  uint64_t lba = 0;  // the disc's sector at the next track's first frame
  const auto visit = [list, &lba](const track_text& t, uint64_t start, uint32_t stored, bool data) {
    chd_listed_track l;
    l.number = static_cast<uint32_t>(t.number);
    l.place = {start, t.frames, stored};
    // A later track's pregap that the frames do not hold still takes its
    // sectors on the disc; the first track's lies before sector 0.
    if (!list->empty() && stored_pregap(t) == 0) lba += t.pregap;
    l.lba = lba;
    lba += t.frames;
    l.audio = t.type == "AUDIO";
    l.mode = l.audio ? 0 : t.type.substr(0, 5) == "MODE2" ? 2 : 1;
    (void)data;
    list->push_back(l);
    return false;
  };
  if (!walk_tracks(file, header, why, &tracks, &stopped, visit)) return false;
  return tracks != 0 || fail_with(why, reason_id::chd_no_track_list);
}
