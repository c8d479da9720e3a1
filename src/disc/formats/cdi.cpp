/*
 * Finds the tracks of a DiscJuggler image by working back from its last eight bytes, which give
 * the version and where the descriptor lies. The descriptor is read whole into memory and walked
 * once, front to back. A track's file offset is the sum of the sizes of the tracks before it, so
 * audio records must be read too. Both entry points share this walk: one stops at the first data
 * track, the other goes on to list its session. An unknown version gives probe::other; after that,
 * a bad field gives a refusal with its reason.
 */
#include "disc/formats/cdi.h"

#include <cstring>
#include <vector>

#include "common/byte_order.h"
#include "common/fits.h"
#include "disc/formats/track_layout.h"

namespace {

constexpr uint32_t kVersion2 = 0x80000004;
constexpr uint32_t kVersion3 = 0x80000005;
constexpr uint32_t kVersion35 = 0x80000006;  // and 4.x
constexpr uint64_t kMaxDescriptor = 16u << 20;
constexpr uint32_t kMaxCount = 99;  // sessions, tracks in a session
constexpr uint32_t kMaxIndexes = 100;
constexpr uint32_t kMaxTextBlocks = 99;
constexpr uint32_t kPregapFrames = 150;
constexpr uint8_t kStartMark[10] = {0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint32_t kStrides[] = {2048, 2336, 2352, 2352 + 16, 2352 + 96};
constexpr uint8_t kDvdMedium = 0x38;

// Reads the descriptor front to back; every read is checked against its end.
class cursor {
public:
  explicit cursor(const std::vector<uint8_t>& data) : data_(data) {}
  bool skip(uint64_t count) {
    // A failed skip leaves at_ where it was, so a later, shorter read can still succeed; ok_ stays
    // false, and ok() alone tells whether every value so far was really read.
    if (!fits(at_, count, data_.size())) return ok_ = false;
    at_ += count;
    return true;
  }
  const uint8_t* take(uint64_t count) {
    const uint8_t* p = data_.data() + at_;
    return skip(count) ? p : nullptr;
  }
  uint32_t u32() {
    const uint8_t* p = take(4);
    return p != nullptr ? le32(p) : 0;
  }
  uint32_t u16() {
    const uint8_t* p = take(2);
    return p != nullptr ? le16(p) : 0;
  }
  uint32_t u8() {
    const uint8_t* p = take(1);
    return p != nullptr ? *p : 0;
  }
  bool ok() const { return ok_; }

private:
  const std::vector<uint8_t>& data_;
  uint64_t at_ = 0;
  bool ok_ = true;
};

struct cdi_record {
  uint32_t pregap = 0;
  uint64_t length = 0;  // index 1 onwards
  uint32_t mode = 0;
  uint32_t start = 0;  // LBA + 150 of the pregap's first sector
  uint32_t total = 0;
  uint32_t stride = 0;
};

// One track record; false (with *why) when it is malformed.
bool read_track(cursor& c, uint32_t version, cdi_record* t, reason* why) {
  if (c.u32() != 0) c.skip(8);
  const uint8_t* mark = c.take(20);
  if (mark == nullptr || std::memcmp(mark, kStartMark, 10) != 0 ||
      std::memcmp(mark + 10, kStartMark, 10) != 0)
    return fail_with(why, reason_id::cdi_no_start_mark);
  c.skip(4);
  c.skip(c.u8());  // the file name
  c.skip(19);
  if (c.u32() == 0x80000000) {
    c.skip(4);
    const uint8_t* medium = c.take(4);
    if (medium != nullptr && medium[2] == kDvdMedium)
      return fail_with(why, reason_id::dvd_unsupported);
  }
  const uint32_t indexes = c.u16();
  if (!c.ok() || indexes == 0 || indexes > kMaxIndexes)
    return fail_with(why, reason_id::cdi_index_count);
  // The first length is the pregap's and the others add up to length: 150, 1000 and 200 give a
  // pregap of 150 and a length of 1200.
  t->pregap = c.u32();
  t->length = 0;
  for (uint32_t i = 1; i < indexes; ++i) t->length += c.u32();
  const uint32_t blocks = c.u32();
  if (blocks > kMaxTextBlocks) return fail_with(why, reason_id::cdi_cd_text_count);
  for (uint32_t b = 0; b < blocks && c.ok(); ++b)
    for (int field = 0; field < 18 && c.ok(); ++field) c.skip(c.u8());
  c.skip(2);
  t->mode = c.u32();
  c.skip(4 + 4 + 4);  // unknown, session and track numbers
  t->start = c.u32();
  t->total = c.u32();
  c.skip(16);
  const uint32_t code = c.u32();
  c.skip(4 + 1 + 4 + 4 + 12 + 4);
  if (version != kVersion2) {
    const uint8_t* tail = c.take(9);
    if (tail != nullptr && le32(tail + 5) == 0xFFFFFFFF) c.skip(78);
  }
  // Reads past the end gave zeros, which look like valid fields, so this test must come before
  // mode, code and the lengths are judged.
  if (!c.ok()) return fail_with(why, reason_id::cdi_cut_short);
  if (t->mode > 2) return fail_with(why, reason_id::cdi_track_mode);
  if (code >= sizeof kStrides / sizeof kStrides[0])
    return fail_with(why, reason_id::cdi_sector_size);
  t->stride = kStrides[code];
  // Added in 64 bits: a sum that wrapped at 32 could pass as smaller than total.
  if (uint64_t{t->pregap} + t->length > t->total)
    return fail_with(why, reason_id::image_track_cut_short);
  return true;
}

// The first data track into *place; with all, every track of the first
// session too, each from its stored pregap but the first's (whose pregap
// lies before the disc's first sector, in no track file).
probe read_tracks(image_bytes& file, track_place* place, std::vector<listed_track>* all,
                  reason* why) {
  const uint64_t size = file.size();
  if (size < 8) return probe::other;
  uint8_t tail[8];
  if (!file.read(size - 8, tail, sizeof tail)) return probe::other;
  const uint32_t version = le32(tail);
  const uint32_t where = le32(tail + 4);
  if (version != kVersion2 && version != kVersion3 && version != kVersion35) return probe::other;
  const uint64_t trailer = size - 8;
  // Version 3.5 counts back from the file's end, the others from its start: in a file of 1,000,000
  // bytes, 5000 means offset 995,000 or 5000. When where exceeds size the subtraction wraps, and
  // the next test refuses it before start is used.
  const uint64_t start = version == kVersion35 ? size - where : where;
  if (where == 0 || where > size || start >= trailer)
    return refuse_as(why, reason_id::cdi_outside_file);
  // The length follows from a number in the file, so it is bounded before memory is taken for it.
  if (trailer - start > kMaxDescriptor) return refuse_as(why, reason_id::cdi_too_large);
  std::vector<uint8_t> data(static_cast<size_t>(trailer - start));
  if (!file.read(start, data.data(), data.size())) return refuse_as(why, reason_id::cdi_unreadable);
  cursor c(data);
  const uint32_t sessions = c.u16();
  if (!c.ok() || sessions == 0 || sessions > kMaxCount)
    return refuse_as(why, reason_id::cdi_session_count);
  uint64_t position = 0;
  bool first_track = true;
  bool found = false;
  for (uint32_t s = 0; s < sessions; ++s) {
    const uint32_t tracks = c.u16();
    if (!c.ok() || tracks > kMaxCount) return refuse_as(why, reason_id::cdi_track_count);
    for (uint32_t n = 0; n < tracks; ++n) {
      cdi_record t;
      if (!read_track(c, version, &t, why)) return probe::refused;
      const uint64_t bytes = uint64_t{t.total} * t.stride;
      // Track data must end by the descriptor's start; this also keeps position from ever passing
      // start.
      if (!fits(position, bytes, start)) return refuse_as(why, reason_id::cdi_track_in_descriptor);
      if (all != nullptr && s == 0) {
        // With a pregap of 150, a length of 1000 and a stride of 2352, the first track is listed
        // 352,800 bytes past position with 1000 sectors, a later one at position itself with 1150.
        const uint64_t pregap = all->empty() ? t.pregap : 0;
        listed_track listed;
        listed.number = static_cast<uint32_t>(all->size() + 1);
        listed.audio = t.mode == 0;
        listed.place = {
            {}, position + pregap * t.stride, t.stride, t.pregap - pregap + t.length, start};
        all->push_back(listed);
      }
      if (t.mode != 0 && !found) {
        if (s != 0) return refuse_as(why, reason_id::track_later_session);
        // A start of 0 and a pregap of 150 put index 1 at LBA 0. A data track that follows audio
        // is not held to this.
        if (first_track && uint64_t{t.start} + t.pregap != kPregapFrames)
          return refuse_as(why, reason_id::first_track_not_lba_0);
        if (t.length == 0) return refuse_as(why, reason_id::track_empty);
        *place = {{}, position + uint64_t{t.pregap} * t.stride, t.stride, t.length, start};
        found = true;
        if (all == nullptr) return probe::found;
      }
      position += bytes;
      first_track = false;
    }
    if (found) return probe::found;
    c.skip(version == kVersion2 ? 12 : 13);
  }
  return refuse_as(why, reason_id::cdi_no_data_track);
}

}  // namespace

probe cdi_track(image_bytes& file, track_place* place, reason* why) {
  return read_tracks(file, place, nullptr, why);
}

probe cdi_tracks(image_bytes& file, std::vector<listed_track>* tracks, reason* why) {
  // After a refusal the list can still hold the tracks read before the bad one, so it counts only
  // with probe::found.
  tracks->clear();
  track_place data;
  return read_tracks(file, &data, tracks, why);
}

extern const disc_format kCdiFormat = {
    "CDI", ".cdi", nullptr, 80, kReadsEnd, nullptr, open_located<cdi_track>};
