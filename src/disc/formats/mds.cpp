/*
 * Reads an MDS descriptor whole into memory and works out where tracks lie in the data file it
 * names. Header offsets lead to session blocks, those to 80-byte track entries, and each entry to
 * an optional extra block with sector counts and to a file block with the name; offsets are
 * checked against the descriptor's size before they are followed. mds_track picks the one data
 * track to open; mds_tracks calls it first, relies on its checks, then lists the first session's
 * tracks. Both write their result only on success.
 */
#include "disc/formats/mds.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/byte_order.h"
#include "common/fits.h"
#include "disc/formats/beside.h"
#include "disc/formats/data_file.h"
#include "disc/formats/track_layout.h"
#include "platform/path_text.h"

namespace {

// Covers each header field read here: the last one, at kDpmOffset, ends at 0x54 + 4 = 88.
constexpr uint64_t kHeader = 88;
// 16 MiB: the descriptor is read whole, so its size is bounded before the buffer is allocated.
constexpr uint64_t kMaxDescriptor = 16u << 20;
constexpr size_t kVersion = 0x10;
constexpr size_t kMedium = 0x12;
constexpr size_t kSessions = 0x14;
constexpr size_t kSessionOffset = 0x50;
constexpr size_t kDpmOffset = 0x54;
constexpr uint64_t kSessionBlock = 24;
constexpr uint64_t kEntry = 80;
constexpr uint64_t kFileBlock = 16;
constexpr uint32_t kMaxCount = 99;
constexpr uint8_t kSubchannelInterleaved = 0x08;
constexpr uint8_t kControlData = 0x04;
constexpr size_t kMaxName = 1024;  // bytes of a data file's name

// A view into the descriptor's buffer, valid only as long as that buffer.
struct mds_entry {
  const uint8_t* p;
  uint8_t point() const { return p[4]; }
  bool data() const { return (p[2] & kControlData) != 0; }
};

// The data file's name at offset: a zero-ended run of 8-bit or UTF-16LE
// characters, before end. The descriptor's "*" stands for its own name.
std::string file_name(const std::vector<uint8_t>& d, uint64_t offset, bool wide, uint64_t end,
                      const std::filesystem::path& path) {
  std::string name;
  // The limit is tested before each character, so a last one of three bytes can bring the name to
  // 1026 bytes.
  for (uint64_t at = offset; at < end && name.size() < kMaxName;) {
    uint32_t c = d[at];
    if (wide) {
      // A lone last byte makes no UTF-16 unit, and reading its partner would pass end.
      if (at + 1 >= end) break;
      c |= uint32_t{d[at + 1]} << 8;
      at += 2;
    } else {
      at += 1;
    }
    if (c == 0) break;
    // UTF-8 for the path; surrogate pairs (names beyond the basic plane) are kept as they come.
    if (c < 0x80) {
      name += static_cast<char>(c);
    } else if (c < 0x800) {
      // For example 0xE9 becomes 0xC3 0xA9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
      name += static_cast<char>(0xC0 | c >> 6);
      name += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      name += static_cast<char>(0xE0 | c >> 12);
      name += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      name += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  // In game.mds the name "*.mdf" becomes "game.mdf".
  if (!name.empty() && name[0] == '*') {
    const std::string own = platform_path_text(path.stem());
    name = own + name.substr(1);
  }
  return name;
}

}  // namespace

probe mds_track(image_bytes& mds, const std::filesystem::path& path, track_place* place,
                reason* why) {
  const uint64_t size = mds.size();
  if (size < kHeader) return refuse_as(why, reason_id::mds_cut_short);
  if (size > kMaxDescriptor) return refuse_as(why, reason_id::mds_too_large);
  std::vector<uint8_t> d(static_cast<size_t>(size));
  if (!mds.read(0, d.data(), d.size())) return refuse_as(why, reason_id::mds_unreadable);
  if (d[kVersion] != 1) {
    return refuse_as(why, {reason_id::mds_version_unsupported, d[kVersion]});
  }
  // Media 0 to 2 pass; 3 to 0x0F get the general refusal, and 0x10 upwards is reported as a DVD.
  if (le16(&d[kMedium]) >= 0x10) return refuse_as(why, reason_id::dvd_unsupported);
  if (le16(&d[kMedium]) > 0x02) return refuse_as(why, reason_id::mds_medium);
  const uint32_t sessions = le16(&d[kSessions]);
  const uint64_t session_at = le32(&d[kSessionOffset]);
  if (sessions == 0 || sessions > kMaxCount) return refuse_as(why, reason_id::mds_session_count);
  if (!fits(session_at, sessions * kSessionBlock, size))
    return refuse_as(why, reason_id::mds_sessions_past_end);
  // The first data track of the first session holding one, by track number.
  const uint8_t* found = nullptr;
  bool first_is_data = false;
  uint32_t found_session = 0;
  for (uint32_t s = 0; s < sessions && found == nullptr; ++s) {
    const uint8_t* block = &d[session_at + s * kSessionBlock];
    const uint64_t entries = block[10];
    const uint64_t entry_at = le32(block + 20);
    if (!fits(entry_at, entries * kEntry, size))
      return refuse_as(why, reason_id::mds_tracks_past_end);
    // Above any track number, so the first real track replaces it.
    uint8_t lowest = 0xFF;
    for (uint64_t i = 0; i < entries; ++i) {
      const mds_entry e{&d[entry_at + i * kEntry]};
      // Entries with a point outside 1 to 99 describe no track.
      if (e.point() < 1 || e.point() > 99) continue;
      if (s == 0 && e.point() < lowest) {
        lowest = e.point();
        first_is_data = e.data();
      }
      // Entries may come in any order, so the lowest number wins, not the first met; found[4] is
      // the point of the entry held.
      if (e.data() && (found == nullptr || e.point() < found[4])) found = e.p;
    }
    // Set on each pass, but the loop stops once a track is found, so it ends as that track's
    // session.
    found_session = s;
  }
  if (found == nullptr) return refuse_as(why, reason_id::mds_no_data_track);
  if (found_session != 0) return refuse_as(why, reason_id::track_later_session);
  const uint8_t subchannel = found[1];
  if (subchannel != 0 && subchannel != kSubchannelInterleaved)
    return refuse_as(why, reason_id::mds_subchannel);
  const uint32_t stride = le16(found + 16);
  // With interleaved subchannel a stride of 2448 leaves 2448 - 96 = 2352 main bytes, which is
  // accepted; the place keeps the full 2448, the step from sector to sector.
  const uint32_t main = stride - (subchannel == kSubchannelInterleaved ? 96 : 0);
  if (stride < 96 || (main != 2048 && main != 2336 && main != 2352))
    return refuse_as(why, reason_id::mds_sector_size);
  // Only the first session gets this far, so when its lowest track is data, found is that very
  // track.
  if (first_is_data && le32(found + 36) != 0)
    return refuse_as(why, reason_id::first_track_not_lba_0);
  // Stays 0 without an extra block, which settle_track takes as a track running to the end of its
  // file; a count of 0 stated in the block is refused instead.
  uint64_t count = 0;
  if (const uint64_t extra = le32(found + 12); extra != 0) {
    if (!fits(extra, 8, size)) return refuse_as(why, reason_id::mds_extra_block_past_end);
    count = le32(&d[extra + 4]);
    if (count == 0) return refuse_as(why, reason_id::track_empty);
  }
  const uint32_t files = le32(found + 48);
  if (files == 0) return refuse_as(why, reason_id::mds_no_data_file_name);
  if (files > 1) return refuse_as(why, reason_id::track_split);
  const uint64_t file_block = le32(found + 52);
  if (!fits(file_block, kFileBlock, size))
    return refuse_as(why, reason_id::mds_file_block_past_end);
  const uint64_t name_at = le32(&d[file_block]);
  const uint64_t dpm = le32(&d[kDpmOffset]);
  // The name stops at the DPM data when that follows it, else at the descriptor's end: with size
  // 600 and a name at 500, a dpm of 560 gives 560, and a dpm of 0 gives 600.
  const uint64_t name_end = dpm > name_at && dpm < size ? dpm : size;
  if (name_at >= size) return refuse_as(why, reason_id::mds_file_name_past_end);
  const std::string name = file_name(d, name_at, le32(&d[file_block + 4]) != 0, name_end, path);
  const std::filesystem::path data = file_beside(path, name);
  if (data.empty()) return refuse_as(why, reason_id::mds_data_file_missing);
  *place = {data, le_bytes(found + 40, 8), stride, count, 0};
  return probe::found;
}

probe mds_tracks(image_bytes& mds, const std::filesystem::path& path,
                 std::vector<listed_track>* tracks, reason* why) {
  track_place data;
  const probe kind = mds_track(mds, path, &data, why);
  if (kind != probe::found) return kind;
  // mds_track read it whole and checked the session, entry, extra and file blocks it uses.
  std::vector<uint8_t> d(static_cast<size_t>(mds.size()));
  if (!mds.read(0, d.data(), d.size())) return refuse_as(why, reason_id::mds_unreadable);
  const uint64_t size = d.size();
  const uint8_t* block = &d[le32(&d[kSessionOffset])];
  const uint64_t entry_at = le32(block + 20);
  const uint64_t dpm = le32(&d[kDpmOffset]);
  struct found_track {
    listed_track track;
    // In sectors, not bytes.
    uint64_t pregap = 0;
  };
  std::vector<found_track> found;
  for (uint64_t i = 0; i < block[10]; ++i) {
    const mds_entry e{&d[entry_at + i * kEntry]};
    if (e.point() < 1 || e.point() > 99) continue;
    const uint32_t stride = le16(e.p + 16);
    const uint64_t extra = le32(e.p + 12);
    const uint64_t file_block = le32(e.p + 52);
    // mds_track checked these blocks only for the track it chose, so each entry is checked here.
    // The order matters: the file block must fit before its name offset is read, and a zero stride
    // would later be divided by.
    if (stride == 0 || (extra != 0 && !fits(extra, 8, size)) || le32(e.p + 48) != 1 ||
        !fits(file_block, kFileBlock, size) || le32(&d[file_block]) >= size)
      return refuse_as(why, reason_id::mds_tracks_past_end);
    const uint64_t name_at = le32(&d[file_block]);
    const uint64_t name_end = dpm > name_at && dpm < size ? dpm : size;
    const std::filesystem::path file =
        file_beside(path, file_name(d, name_at, le32(&d[file_block + 4]) != 0, name_end, path));
    if (file.empty()) return refuse_as(why, reason_id::mds_data_file_missing);
    found_track t;
    t.track.number = e.point();
    t.track.audio = !e.data();
    t.track.place = {file, le_bytes(e.p + 40, 8), stride, extra != 0 ? le32(&d[extra + 4]) : 0, 0};
    t.pregap = extra != 0 ? le32(&d[extra]) : 0;
    found.push_back(t);
  }
  // The pregap step below treats neighbours in this list as consecutive tracks.
  std::sort(found.begin(), found.end(), [](const found_track& a, const found_track& b) {
    return a.track.number < b.track.number;
  });
  // A later track's pregap lies before its INDEX 1 in the file, as the end
  // of the track before: it is the later track's, as a track file holds it.
  for (size_t i = 1; i < found.size(); ++i) {
    track_place& place = found[i].track.place;
    const uint64_t pregap = found[i].pregap * place.stride;
    // A pregap larger than the start cannot lie before it in the file, and subtracting it would
    // wrap round.
    if (pregap == 0 || pregap > place.start) continue;
    place.start -= pregap;
    // A count of 0 means up to the end of the file and must stay 0. Example with stride 2352: a
    // start of 2352000, count 1000 and pregap 150 become 1999200 and 1150, and a track before it
    // from byte 0 is cut from 1000 sectors to 850.
    if (place.count != 0) place.count += found[i].pregap;
    track_place& before = found[i - 1].track.place;
    if (before.file == place.file && before.count != 0 && before.start < place.start)
      before.count = std::min<uint64_t>(before.count, (place.start - before.start) / before.stride);
  }
  tracks->clear();
  for (const found_track& t : found) tracks->push_back(t.track);
  return probe::found;
}

namespace {

// Named arrays, because a string literal cannot be a template argument.
constexpr char kMdsExtension[] = ".mds";
constexpr char kMdfExtension[] = ".mdf";

bool mds_claims(const format_file& file) {
  return std::memcmp(file.head, kMdsSignature, kFormatHead) == 0;
}

}  // namespace

// Needs a host file, since the data lies in another file beside it; extern lets the format table
// refer to this const object.
extern const disc_format kMdsFormat = {"MDS/MDF",
                                       ".mds/.mdf",
                                       nullptr,
                                       50,
                                       kNamesFiles | kDescriptor,
                                       mds_claims,
                                       open_described<mds_track>};
extern const disc_format kMdfFormat = {nullptr,
                                       nullptr,
                                       nullptr,
                                       0,
                                       kNamesFiles,
                                       named_as<kMdfExtension>,
                                       open_through_descriptor<kMdsExtension>};
