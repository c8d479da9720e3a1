#include "disc/formats/nrg.h"

#include <cstring>
#include <vector>

#include "common/byte_order.h"
#include "common/fits.h"
#include "disc/formats/track_layout.h"

namespace {

constexpr size_t kChunkHead = 8;        // ID, then the payload's length (u32 BE)
constexpr uint32_t kMaxChunks = 65536;  // far more than any disc's sessions need
constexpr size_t kDaoHead = 22;

// Medium mask bits that mean a CD.
constexpr uint32_t kCdMedia = 0x00001 | 0x00400;

struct mode_code {
  uint8_t code;
  uint32_t stride;
  bool audio;
};
constexpr mode_code kModes[] = {
    {0x00, 2048, false}, {0x02, 2048, false}, {0x03, 2336, false},
    {0x05, 2352, false}, {0x06, 2352, false}, {0x07, 2352, true},
    {0x0F, 2448, false}, {0x10, 2448, true},  {0x11, 2448, false},
};

const mode_code* find_mode(uint8_t code) {
  for (const mode_code& m : kModes)
    if (m.code == code) return &m;
  return nullptr;
}

bool is_id(const uint8_t* head, const char* id) { return std::memcmp(head, id, 4) == 0; }

// What the chain says about the first data track.
struct chain_state {
  uint64_t first_chunk = 0;
  bool table_seen = false;  // a DAO or ETN table of an earlier session was read
  bool data_found = false;
  bool later_data = false;  // a data track in a later session's table
  bool dvd = false;
  track_place place;
  // When given, every track of the first table, for reading the disc whole.
  std::vector<listed_track>* all = nullptr;
};

// Notes a track of the first table in state->all, when that is asked for.
void list_track(chain_state* state, uint32_t number, bool audio, const track_place& place) {
  if (state->all == nullptr || state->table_seen) return;
  listed_track t;
  t.number = number;
  t.audio = audio;
  t.place = place;
  state->all->push_back(t);
}

bool valid_stride(uint32_t stride) {
  return stride == 2048 || stride == 2336 || stride == 2352 || stride == 2448;
}

// The first data entry of a disc-at-once table (entries of entry bytes, their
// offsets width bytes wide).
probe read_dao(const uint8_t* payload, uint64_t length, size_t entry, int width, chain_state* state,
               reason* why) {
  if (length < kDaoHead + entry || (length - kDaoHead) % entry != 0)
    return refuse_as(why, reason_id::nrg_track_table_size);
  const uint64_t count = (length - kDaoHead) / entry;
  probe found = probe::other;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* e = payload + kDaoHead + i * entry;
    const uint32_t stride = static_cast<uint32_t>(be_bytes(e + 12, 2));
    const mode_code* mode = find_mode(e[14]);
    if (mode == nullptr) return refuse_as(why, reason_id::nrg_track_mode);
    const uint64_t index0 = be_bytes(e + 18, width);
    const uint64_t index1 = be_bytes(e + 18 + width, width);
    const uint64_t end = be_bytes(e + 18 + 2 * width, width);
    if (!valid_stride(stride)) return refuse_as(why, reason_id::nrg_sector_size);
    if (index0 > index1 || index1 > end || end > state->first_chunk)
      return refuse_as(why, reason_id::nrg_track_outside);
    if ((end - index1) % stride != 0 || (index1 - index0) % stride != 0)
      return refuse_as(why, reason_id::nrg_track_partial_sector);
    // A track holds its stored pregap (from index 0) but the first, whose
    // pregap lies before the disc's first sector in no track file.
    const uint64_t from = i == 0 ? index1 : index0;
    list_track(state, static_cast<uint32_t>(i + 1), mode->audio,
               {{}, from, stride, (end - from) / stride, state->first_chunk});
    if (mode->audio || found == probe::found) continue;
    if (end == index1) return refuse_as(why, reason_id::track_empty);
    // The size field decides: some writers give 2352-byte tracks wrong codes.
    state->place = {{}, index1, stride, (end - index1) / stride, state->first_chunk};
    found = probe::found;
    if (state->all == nullptr) return found;
  }
  return found;
}

// The first data entry of a track-at-once table.
probe read_etn(const uint8_t* payload, uint64_t length, size_t entry, int width, chain_state* state,
               reason* why) {
  if (length == 0 || length % entry != 0) return refuse_as(why, reason_id::nrg_track_table_size);
  probe found = probe::other;
  for (uint64_t i = 0; i < length / entry; ++i) {
    const uint8_t* e = payload + i * entry;
    const uint64_t offset = be_bytes(e, width);
    const uint64_t bytes = be_bytes(e + width, width);
    const mode_code* mode = find_mode(static_cast<uint8_t>(be_bytes(e + 2 * width, 4)));
    if (mode == nullptr) return refuse_as(why, reason_id::nrg_track_mode);
    if (!fits(offset, bytes, state->first_chunk))
      return refuse_as(why, reason_id::nrg_track_outside);
    if (bytes % mode->stride != 0) return refuse_as(why, reason_id::nrg_track_partial_sector);
    list_track(state, static_cast<uint32_t>(i + 1), mode->audio,
               {{}, offset, mode->stride, bytes / mode->stride, state->first_chunk});
    if (mode->audio || found == probe::found) continue;
    if (bytes == 0) return refuse_as(why, reason_id::track_empty);
    state->place = {{}, offset, mode->stride, bytes / mode->stride, state->first_chunk};
    found = probe::found;
    if (state->all == nullptr) return found;
  }
  return found;
}

// One track table chunk; later sessions' tables only tell whether data comes later.
probe read_table(const uint8_t* id, const uint8_t* payload, uint64_t length, chain_state* state,
                 reason* why) {
  if (state->data_found) return probe::other;
  probe kind = probe::other;
  if (is_id(id, "DAOX"))
    kind = read_dao(payload, length, 42, 8, state, why);
  else if (is_id(id, "DAOI"))
    kind = read_dao(payload, length, 30, 4, state, why);
  else if (is_id(id, "ETN2"))
    kind = read_etn(payload, length, 32, 8, state, why);
  else if (is_id(id, "ETNF"))
    kind = read_etn(payload, length, 20, 4, state, why);
  else if (is_id(id, "TINF"))
    kind = read_etn(payload, length, 12, 4, state, why);
  else
    return probe::other;
  if (kind == probe::refused) return kind;
  if (kind == probe::found) {
    if (state->table_seen)
      state->later_data = true;
    else
      state->data_found = true;
  }
  state->table_seen = true;
  return probe::other;
}

}  // namespace

namespace {

// Walks the chunk chain for the first data track into state.
probe read_chain(image_bytes& file, chain_state& state, reason* why) {
  const uint64_t size = file.size();
  if (size < 12) return probe::other;
  uint8_t tail[12];
  if (!file.read(size - sizeof tail, tail, sizeof tail)) return probe::other;
  uint64_t footer;
  if (is_id(tail, "NER5")) {
    state.first_chunk = be_bytes(tail + 4, 8);
    footer = size - 12;
  } else if (is_id(tail + 4, "NERO")) {
    state.first_chunk = be32(tail + 8);
    footer = size - 8;
  } else {
    return probe::other;
  }
  if (state.first_chunk >= footer) return refuse_as(why, reason_id::nrg_footer_past_itself);
  uint64_t at = state.first_chunk;
  bool ended = false;
  std::string payload;
  for (uint32_t n = 0; n < kMaxChunks && !ended; ++n) {
    uint8_t head[kChunkHead];
    if (!fits(at, kChunkHead, footer) || !file.read(at, head, sizeof head))
      return refuse_as(why, reason_id::nrg_no_end_chunk);
    const uint64_t length = be32(head + 4);
    if (!fits(at + kChunkHead, length, footer))
      return refuse_as(why, reason_id::nrg_chunk_past_footer);
    if (is_id(head, "END!")) {
      ended = true;
    } else if (is_id(head, "MTYP") && length >= 4) {
      uint8_t mask[4];
      if (!file.read(at + kChunkHead, mask, 4)) return refuse_as(why, reason_id::nrg_unreadable);
      if ((be32(mask) & kCdMedia) == 0 && be32(mask) != 0) state.dvd = true;
    } else if (is_id(head, "DAOX") || is_id(head, "DAOI") || is_id(head, "ETN2") ||
               is_id(head, "ETNF") || is_id(head, "TINF")) {
      // Tables are a few entries per track; larger is no table.
      if (length > (1u << 20)) return refuse_as(why, reason_id::nrg_track_table_size);
      payload.resize(static_cast<size_t>(length));
      if (length > 0 && !file.read(at + kChunkHead, payload.data(), payload.size()))
        return refuse_as(why, reason_id::nrg_unreadable);
      if (read_table(head, reinterpret_cast<const uint8_t*>(payload.data()), length, &state, why) ==
          probe::refused)
        return probe::refused;
    }
    at += kChunkHead + length;
  }
  if (!ended) return refuse_as(why, reason_id::nrg_chain_endless);
  if (state.dvd) return refuse_as(why, reason_id::dvd_unsupported);
  if (state.data_found) return probe::found;
  if (state.later_data) return refuse_as(why, reason_id::track_later_session);
  return refuse_as(why, reason_id::nrg_no_data_track);
}

}  // namespace

probe nrg_track(image_bytes& file, track_place* place, reason* why) {
  chain_state state;
  const probe kind = read_chain(file, state, why);
  if (kind == probe::found) *place = state.place;
  return kind;
}

probe nrg_tracks(image_bytes& file, std::vector<listed_track>* tracks, reason* why) {
  tracks->clear();
  chain_state state;
  state.all = tracks;
  return read_chain(file, state, why);
}

extern const disc_format kNrgFormat = {
    "NRG", ".nrg", nullptr, 70, kReadsEnd, nullptr, open_located<nrg_track>};
