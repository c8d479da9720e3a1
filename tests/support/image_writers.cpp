/*
 * Turns an iso of whole 2048-byte blocks into disc images of several container formats, computing
 * the sector checks itself. write_variant picks a writer by family. The Alcohol, CloneCD, Nero and
 * DiscJuggler writers first call lay_out, which appends the stored tracks to a byte vector and
 * reports their positions, and then build their tables from that list. The loose and ECM writers
 * store the data track alone. raw_sectors and sector_checks use the same edc and parity sums,
 * which is how ecm_encode recognises the sectors built here.
 */
#include "support/image_writers.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace image_writers {

namespace fs = std::filesystem;
using testing_support::write_file;
using testing_support::write_text;

namespace {

constexpr size_t kCooked = 2048;
constexpr size_t kRaw = 2352;
// Serves both as the frames added to turn an LBA into disc time and as the pregap sectors that
// Nero disc-at-once and DiscJuggler images store before a track.
constexpr uint32_t kPregap = 150;

// GF(2^8) with x^8+x^4+x^3+x^2+1, by logarithms.
struct galois {
  // log[0] keeps its initial 0, since zero has no logarithm, so mul and div must answer a = 0
  // before looking it up.
  std::array<uint8_t, 512> exp{};
  std::array<int, 256> log{};
  galois() {
    int x = 1;
    for (int i = 0; i < 255; ++i) {
      exp[i] = exp[i + 255] = static_cast<uint8_t>(x);
      log[x] = i;
      x <<= 1;
      // Doubling 0x80 gives 0x100, which no longer fits a byte; the xor with the polynomial brings
      // it back to 0x1D.
      if (x & 0x100) x ^= 0x11D;
    }
  }
  // Multiplies a by 2^power: the second argument is an exponent, not a field element, so mul(1, 2)
  // is 4.
  uint8_t mul(uint8_t a, int power) const { return a == 0 ? 0 : exp[(log[a] + power) % 255]; }
  // Adding 255 keeps the index from going negative when log[b] is larger than log[a]. b must not
  // be zero.
  uint8_t div(uint8_t a, uint8_t b) const {
    return a == 0 ? 0 : exp[(log[a] + 255 - log[b]) % 255];
  }
};
const galois& gf() {
  static const galois g;
  return g;
}

// The two check bytes of the vector v0..v(n-1): sum v + c0 + c1 = 0 and
// sum a^(n+1-i) vi + a c0 + c1 = 0.
void check_pair(const std::vector<uint8_t>& v, uint8_t* c0, uint8_t* c1) {
  // The weights fall from a^(n+1) at v[0] to a^2 at the last byte, leaving a and 1 for c0 and c1.
  // For v = {1}: s0 = 1 and s1 = 4, so c0 = 5 / 3 = 3 and c1 = 1 ^ 3 = 2.
  const int n = static_cast<int>(v.size());
  uint8_t s0 = 0, s1 = 0;
  for (int i = 0; i < n; ++i) {
    s0 ^= v[i];
    s1 ^= gf().mul(v[i], n + 1 - i);
  }
  *c0 = gf().div(static_cast<uint8_t>(s0 ^ s1), 3);  // (a + 1) c0 = s0 + s1
  *c1 = static_cast<uint8_t>(s0 ^ *c0);
}

// The P and Q parity of the sector, over bytes 12..2075 (header as zero in mode 2).
void parity(uint8_t* sector, std::array<uint8_t, 276>* out) {
  // A copy, so the sector keeps its own header. It holds 2064 bytes of content and then 172 bytes
  // of room for P, filled before the Q loop reads them.
  std::vector<uint8_t> block(sector + 12, sector + 12 + 2236);
  // With the header out of the sums, mode 2 parity does not depend on the address, which lets
  // sector_type check a sector whose address it does not know.
  if (sector[15] == 2) std::memset(block.data(), 0, 4);
  // P takes 86 columns of 24 bytes; the two check bytes of a column become rows 24 and 25 of the
  // same grid.
  for (int c = 0; c < 86; ++c) {
    std::vector<uint8_t> v(24);
    for (int i = 0; i < 24; ++i) v[i] = block[c + 86 * i];
    check_pair(v, &block[2064 + c], &block[2150 + c]);
  }
  // Q also covers the P bytes, so it has to come second. Its vectors step 88 bytes at a time and
  // wrap at 2236: d = 3 starts at 87, and its byte 25 is at 2287 - 2236 = 51.
  for (int d = 0; d < 52; ++d) {
    std::vector<uint8_t> v(43);
    for (int i = 0; i < 43; ++i) v[i] = block[((d / 2) * 86 + d % 2 + 88 * i) % 2236];
    uint8_t c0, c1;
    check_pair(v, &c0, &c1);
    (*out)[172 + d] = c0;
    (*out)[172 + 52 + d] = c1;
  }
  std::memcpy(out->data(), &block[2064], 172);
}

// Overwrites in place, so b must already reach at + n. Bytes of v above the lowest n are dropped.
void put_le(bytes& b, size_t at, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put_be(bytes& b, size_t at, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * (n - 1 - i)));
}
void add_le(bytes& b, uint64_t v, int n) {
  b.resize(b.size() + n);
  put_le(b, b.size() - n, v, n);
}
void add_be(bytes& b, uint64_t v, int n) {
  b.resize(b.size() + n);
  put_be(b, b.size() - n, v, n);
}
void add(bytes& b, const bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
void add_text(bytes& b, const std::string& t) { b.insert(b.end(), t.begin(), t.end()); }

// v must stay below 100: 42 becomes 0x42.
uint8_t bcd(unsigned v) { return static_cast<uint8_t>(v / 10 << 4 | v % 10); }

// Splits the time at 75 frames a second, counted from 150 frames before LBA 0: lba 16 is frame
// 166, written 00 02 16.
void put_msf(uint8_t* p, int64_t lba) {
  const unsigned f = static_cast<unsigned>(lba + kPregap);
  p[0] = bcd(f / 4500);
  p[1] = bcd(f / 75 % 60);
  p[2] = bcd(f % 75);
}

// The CRC-16 of the Q subchannel (x^16+x^12+x^5+1, stored inverted).
uint16_t q_crc(const uint8_t* q) {
  // Covers the first 10 of the 12 Q bytes, so q_channel has to fill in both times before it asks
  // for the sum.
  uint16_t crc = 0;
  for (int i = 0; i < 10; ++i) {
    crc ^= static_cast<uint16_t>(q[i] << 8);
    for (int k = 0; k < 8; ++k)
      crc = static_cast<uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
  }
  return static_cast<uint16_t>(~crc);
}

// The 12 Q bytes of a data sector at lba in track 1.
std::array<uint8_t, 12> q_channel(int64_t lba) {
  std::array<uint8_t, 12> q{};
  q[0] = 0x41;
  q[1] = 0x01;
  q[2] = 0x01;
  // Taking the pregap off cancels the 150 that put_msf adds: lba 16 gives 00:00:16 here and
  // 00:02:16 in the absolute time below.
  put_msf(&q[3], lba - kPregap);  // relative time from index 1
  put_msf(&q[7], lba);
  const uint16_t crc = q_crc(q.data());
  q[10] = static_cast<uint8_t>(crc >> 8);
  q[11] = static_cast<uint8_t>(crc);
  return q;
}

// Raw sectors widened to stride: 16 bytes of Q, or 96 interleaved P-W bytes
// (P set throughout, as on the lead of a track).
bytes with_subchannel(const bytes& raw, uint32_t stride, int64_t first_lba) {
  const size_t count = raw.size() / kRaw;
  bytes out;
  out.reserve(count * stride);
  for (size_t s = 0; s < count; ++s) {
    out.insert(out.end(), raw.begin() + s * kRaw, raw.begin() + (s + 1) * kRaw);
    const auto q = q_channel(first_lba + static_cast<int64_t>(s));
    if (stride == kRaw + 16) {
      out.insert(out.end(), q.begin(), q.end());
      out.insert(out.end(), 4, 0);
    } else {
      // One Q bit goes into bit 6 of each byte, highest bit first, with P in bit 7: a Q byte of
      // 0x41 becomes 80 C0 80 80 80 80 80 C0.
      for (int j = 0; j < 96; ++j)
        out.push_back(static_cast<uint8_t>(0x80 | (q[j / 8] >> (7 - j % 8) & 1) << 6));
    }
  }
  return out;
}

// The data track as stored: blocks of 2048 bytes in the given stride.
bytes stored_track(const bytes& blocks, int mode, uint32_t stride, int64_t first_lba) {
  if (stride == kCooked) return blocks;
  // The 2336-byte stride is stored as mode 2 whatever mode was asked for.
  const bytes raw = raw_sectors(blocks, stride == 2336 ? 2 : mode, first_lba);
  if (stride == kRaw) return raw;
  // Drops the 16 bytes of sync and header, leaving subheader, data and checks.
  if (stride == 2336) {
    bytes out;
    for (size_t at = 0; at < raw.size(); at += kRaw)
      out.insert(out.end(), raw.begin() + at + 16, raw.begin() + at + kRaw);
    return out;
  }
  return with_subchannel(raw, stride, first_lba);
}

// Audio sectors (a fixed pattern) widened to the stride of the data beside them.
bytes audio_sectors(size_t count, uint32_t stride) {
  bytes audio(count * kRaw);
  // The seed is fixed, so two calls give the same bytes from the start. The 32-bit arithmetic
  // wraps on overflow.
  uint32_t x = 0xA0D10;
  for (uint8_t& b : audio) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  if (stride <= kRaw) return audio;
  bytes out;
  for (size_t s = 0; s < count; ++s) {
    out.insert(out.end(), audio.begin() + s * kRaw, audio.begin() + (s + 1) * kRaw);
    out.insert(out.end(), stride - kRaw, 0);
  }
  return out;
}

// Beside 2048-byte data audio still takes 2352 bytes a sector; beside 2448-byte data it takes
// 2448. The writers put this number in their tables, so it has to match what audio_sectors emits.
uint32_t audio_stride(uint32_t stride) { return stride > kRaw ? stride : kRaw; }

// One track of a layout: where it is and how long.
struct track {
  bool data;
  uint32_t stride;
  int64_t lba;  // of index 1
  uint32_t sectors;
  uint64_t offset;  // of index 1 in its file
};

// The tracks of v's disc over data sectors of iso, laid out one after the
// other (with a stored pregap of pregap sectors before each, when asked),
// appended to out.
std::vector<track> lay_out(const variant& v, const bytes& iso, uint32_t pregap, bytes* out) {
  const uint32_t data_sectors = static_cast<uint32_t>(iso.size() / kCooked);
  std::vector<track> tracks;
  int64_t lba = 0;
  auto put = [&](bool data) {
    const uint32_t stride = data ? v.stride : audio_stride(v.stride);
    const uint32_t sectors = data ? data_sectors : static_cast<uint32_t>(kAudioSectors);
    // The first track keeps index 1 at LBA 0, with its stored pregap at negative addresses; a
    // later track moves on by the pregap.
    if (!tracks.empty()) lba += pregap;
    if (pregap > 0) {
      if (data)
        add(*out, stored_track(bytes(pregap * kCooked, 0), v.mode, stride, lba - pregap));
      else
        add(*out, audio_sectors(pregap, stride));
    }
    // Recorded after the pregap bytes and before the track's own, so offset is that of index 1.
    // With 20 data sectors of 2048 bytes, audio after them and a pregap of 150, data is at LBA 0,
    // offset 307200, and audio at LBA 170, offset 307200 + 40960 + 352800 = 700960.
    tracks.push_back({data, stride, lba, sectors, out->size()});
    add(*out, data ? stored_track(iso, v.mode, stride, lba) : audio_sectors(sectors, stride));
    lba += sectors;
  };
  if (v.tracks == audio::before) put(false);
  put(true);
  if (v.tracks == audio::after) put(false);
  return tracks;
}

// The container writers and data_file both take the stem from here, which keeps their paths in
// step.
std::string stem_for(const variant& v) { return v.tracks == audio::before ? "mixed" : "disc"; }

// --- Alcohol ---

fs::path write_mds(const variant& v, const bytes& iso, const fs::path& folder) {
  const std::string stem = stem_for(v);
  std::vector<bytes> files(1);
  std::vector<track> tracks;
  if (v.file_per_track) {
    // Each track's sectors in a file of its own.
    bytes rest;
    // The tracks are laid out in one buffer and cut apart by offset and length. The offsets may be
    // cleared only after the cutting, when each track starts its own file.
    tracks = lay_out(v, iso, 0, &rest);
    files.clear();
    for (const track& t : tracks) {
      const size_t bytes_of = static_cast<size_t>(t.sectors) * t.stride;
      files.emplace_back(rest.begin() + t.offset, rest.begin() + t.offset + bytes_of);
    }
    for (track& t : tracks) t.offset = 0;
  } else {
    tracks = lay_out(v, iso, 0, &files[0]);
  }
  const size_t n = tracks.size();
  // Three entries for A0 to A2 come before the tracks, and the blocks follow one another without
  // gaps. One track gives 4 entries: they start at 112, the extra blocks at 112 + 320 = 432, the
  // file blocks at 440 and the names at 456.
  const size_t entries = n + 3;
  const size_t session_at = 0x58, entry_at = session_at + 24;
  const size_t extra_at = entry_at + entries * 80;
  const size_t fileblock_at = extra_at + n * 8;
  const size_t names_at = fileblock_at + n * 16;
  // Must not grow while the loops below hold e, a pointer into it. The names therefore gather in a
  // string of their own and are appended last.
  bytes d(names_at, 0);
  std::memcpy(d.data(), "MEDIA DESCRIPTOR", 16);
  d[0x10] = 1;
  d[0x11] = 5;
  put_le(d, 0x14, 1, 2);
  put_le(d, 0x50, session_at, 4);
  const int64_t end = tracks.back().lba + tracks.back().sectors;
  put_le(d, session_at, static_cast<uint64_t>(-150) & 0xFFFFFFFF, 4);
  put_le(d, session_at + 4, static_cast<uint64_t>(end), 4);
  put_le(d, session_at + 8, 1, 2);
  d[session_at + 10] = static_cast<uint8_t>(entries);
  d[session_at + 11] = 3;
  put_le(d, session_at + 12, 1, 2);
  put_le(d, session_at + 14, n, 2);
  put_le(d, session_at + 20, entry_at, 4);
  // A0, A1, A2, then the tracks.
  const uint8_t points[3] = {0xA0, 0xA1, 0xA2};
  // The first two points carry the first and last track numbers, the third the time at which the
  // last track ends.
  for (int i = 0; i < 3; ++i) {
    uint8_t* e = &d[entry_at + i * 80];
    e[2] = 0x14;
    e[4] = points[i];
    if (i == 0) e[9] = 1;
    if (i == 1) e[9] = static_cast<uint8_t>(n);
    if (i == 2) put_msf(e + 9, end);
  }
  std::string names;
  for (size_t i = 0; i < n; ++i) {
    const track& t = tracks[i];
    uint8_t* e = &d[entry_at + (i + 3) * 80];
    e[0] = t.data ? (v.stride == 2336 ? 0xEB : v.mode == 1 ? 0xAA : 0xEC) : 0xA9;
    e[1] = t.stride == kRaw + 96 ? 0x08 : 0x00;
    e[2] = t.data ? 0x14 : 0x10;
    e[4] = static_cast<uint8_t>(i + 1);
    put_msf(e + 9, t.lba);
    put_le(d, entry_at + (i + 3) * 80 + 12, extra_at + i * 8, 4);
    put_le(d, entry_at + (i + 3) * 80 + 16, t.stride, 2);
    put_le(d, entry_at + (i + 3) * 80 + 36, static_cast<uint64_t>(t.lba), 4);
    put_le(d, entry_at + (i + 3) * 80 + 40, t.offset, 8);
    put_le(d, entry_at + (i + 3) * 80 + 48, 1, 4);
    put_le(d, entry_at + (i + 3) * 80 + 52, fileblock_at + i * 16, 4);
    // The first track lists 150 pregap sectors that are not in the data file, as lay_out was asked
    // for none.
    put_le(d, extra_at + i * 8, i == 0 ? kPregap : 0, 4);
    put_le(d, extra_at + i * 8 + 4, t.sectors, 4);
    // With a single data file each track repeats the wildcard name, while the file itself is
    // written under the stem.
    const std::string name =
        v.file_per_track ? stem + " (Track " + std::to_string(i + 1) + ").mdf" : "*.mdf";
    // The size of names before the append is where this name will start, counted from names_at.
    put_le(d, fileblock_at + i * 16, names_at + names.size(), 4);
    names += name;
    names += '\0';
  }
  add_text(d, names);
  if (v.file_per_track) {
    for (size_t i = 0; i < n; ++i)
      write_file(folder / (stem + " (Track " + std::to_string(i + 1) + ").mdf"), files[i]);
  } else {
    write_file(folder / (stem + ".mdf"), files[0]);
  }
  write_file(folder / (stem + ".mds"), d);
  // The path to open: data_file selects the sector file in place of the descriptor. It does not go
  // with file_per_track, which writes no file of that name.
  return folder / (stem + (v.data_file ? ".mdf" : ".mds"));
}

// --- CloneCD ---

fs::path write_ccd(const variant& v, const bytes& iso, const fs::path& folder) {
  const std::string stem = stem_for(v);
  bytes img;
  const std::vector<track> tracks = lay_out(v, iso, 0, &img);
  const int64_t end = tracks.back().lba + tracks.back().sectors;
  std::string t =
      "[CloneCD]\r\nVersion=3\r\n[Disc]\r\nTocEntries=" + std::to_string(tracks.size() + 3) +
      "\r\nSessions=1\r\nDataTracksScrambled=0\r\nCDTextLength=0\r\n"
      "[Session 1]\r\nPreGapMode=" +
      std::to_string(v.mode) + "\r\nPreGapSubC=0\r\n";
  int index = 0;
  // Appends one section, numbered from 0 in call order. The header's TocEntries counts these
  // calls, three points plus the tracks, so the two must change together.
  auto entry = [&](int point, int control, int pmin, int psec, int pframe, int64_t plba) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02x", point);
    char ctl[8];
    std::snprintf(ctl, sizeof ctl, "0x%02x", control);
    t += "[Entry " + std::to_string(index++) + "]\r\nSession=1\r\nPoint=" + hex +
         "\r\nADR=0x01\r\nControl=" + ctl +
         "\r\nTrackNo=0\r\nAMin=0\r\nASec=0\r\nAFrame=0\r\nALBA=-150\r\nZero=0\r\nPMin=" +
         std::to_string(pmin) + "\r\nPSec=" + std::to_string(psec) +
         "\r\nPFrame=" + std::to_string(pframe) + "\r\nPLBA=" + std::to_string(plba) + "\r\n";
  };
  // The same split as put_msf but in plain decimal: lba 16 gives 0, 2, 16.
  auto lba_entry = [&](int point, int control, int64_t lba) {
    const int64_t f = lba + kPregap;
    entry(point, control, static_cast<int>(f / 4500), static_cast<int>(f / 75 % 60),
          static_cast<int>(f % 75), lba);
  };
  const int first_control = tracks[0].data ? 4 : 0;
  // These two points hold track numbers in the minute field, yet PLBA is worked out as if the
  // fields were a time: (60 + 32) * 75 - 150 = 6750 here, and 2 * 4500 - 150 = 8850 for two tracks
  // in the next call.
  entry(0xA0, first_control, 1, 0x20, 0, (1 * 60 + 0x20) * 75 - 150);
  entry(0xA1, first_control, static_cast<int>(tracks.size()), 0, 0,
        static_cast<int64_t>(tracks.size()) * 60 * 75 - 150);
  lba_entry(0xA2, first_control, end);
  for (size_t i = 0; i < tracks.size(); ++i)
    lba_entry(static_cast<int>(i + 1), tracks[i].data ? 4 : 0, tracks[i].lba);
  for (size_t i = 0; i < tracks.size(); ++i) {
    t += "[TRACK " + std::to_string(i + 1) +
         "]\r\nMODE=" + std::to_string(tracks[i].data ? v.mode : 0) + "\r\n";
    // The first track gets no INDEX 0, as it would lie before the start of the image. For a later
    // track lay_out added no sectors for this gap.
    if (i > 0) t += "INDEX 0=" + std::to_string(tracks[i].lba - 30) + "\r\n";
    t += "INDEX 1=" + std::to_string(tracks[i].lba) + "\r\n";
  }
  write_file(folder / (stem + ".img"), img);
  // 96 zero bytes for each sector. Dividing by 2352 is right because the CloneCD rows of kVariants
  // all use that stride.
  write_file(folder / (stem + ".sub"), bytes(img.size() / kRaw * 96, 0));
  write_text(folder / (stem + ".ccd"), t);
  return folder / (stem + (v.data_file ? ".img" : ".ccd"));
}

// --- Nero ---

uint8_t nero_mode(const variant& v, bool data, uint32_t stride) {
  if (!data) return stride == kRaw + 96 ? 0x10 : 0x07;
  // The 2336 stride needs no look at the mode; strides with subchannel bytes fall to the default.
  switch (stride) {
    case 2048:
      return v.mode == 1 ? 0x00 : 0x02;
    case 2336:
      return 0x03;
    case 2352:
      return v.mode == 1 ? 0x05 : 0x06;
    default:
      return v.mode == 1 ? 0x0F : 0x11;
  }
}

// id must hold at least 4 characters. The length is big-endian and counts the payload alone, so
// END! gets 0.
void chunk(bytes& out, const char* id, const bytes& payload) {
  add_text(out, std::string(id, 4));
  add_be(out, payload.size(), 4);
  add(out, payload);
}

fs::path write_nrg(const variant& v, const bytes& iso, const fs::path& folder) {
  // Version 5 widens offsets and sizes to 8 bytes and changes the chunk names; any other value
  // gives the 4-byte form.
  const bool new_footer = v.version == 5;
  const int width = new_footer ? 8 : 4;
  bytes out;
  const std::vector<track> tracks = lay_out(v, iso, v.tao ? 0 : kPregap, &out);
  // Taken before a chunk is appended, since the footer has to point at the first one.
  const uint64_t first_chunk = out.size();
  // Cue points: lead-in, each track's index 0 and 1, lead-out.
  bytes cue;
  // Either form takes 8 bytes a point: four leading bytes, then a 32-bit LBA, or a zero and three
  // BCD time bytes.
  auto point = [&](uint8_t adr, uint8_t track_no, uint8_t index, int64_t lba) {
    cue.push_back(adr);
    cue.push_back(track_no);
    cue.push_back(index);
    cue.push_back(0);
    if (new_footer) {
      add_be(cue, static_cast<uint64_t>(lba) & 0xFFFFFFFF, 4);
    } else {
      cue.push_back(0);
      uint8_t msf[3];
      put_msf(msf, lba);
      cue.insert(cue.end(), msf, msf + 3);
    }
  };
  point(tracks[0].data ? 0x41 : 0x01, 0, 0, -150);
  for (size_t i = 0; i < tracks.size(); ++i) {
    const uint8_t adr = tracks[i].data ? 0x41 : 0x01;
    point(adr, bcd(static_cast<unsigned>(i + 1)), 0, tracks[i].lba - kPregap);
    point(adr, bcd(static_cast<unsigned>(i + 1)), 1, tracks[i].lba);
  }
  const int64_t end = tracks.back().lba + tracks.back().sectors;
  point(0x01, 0xAA, 1, end);
  bytes table;
  if (!v.tao) {
    table.resize(22, 0);
    table[20] = 1;
    table[21] = static_cast<uint8_t>(tracks.size());
    for (const track& t : tracks) {
      const size_t at = table.size();
      // A record is 18 bytes and three offsets: 18 + 3 * 8 = 42, or 18 + 3 * 4 = 30.
      table.resize(at + (new_footer ? 42 : 30), 0);
      put_be(table, at + 12, t.stride, 2);
      table[at + 14] = nero_mode(v, t.data, t.stride);
      put_be(table, at + 16, 1, 2);
      const uint64_t track_end = t.offset + uint64_t{t.sectors} * t.stride;
      // The start of the stored pregap. The subtraction cannot go below zero because lay_out put
      // 150 sectors in front: at stride 2352 the first track's offset is 352800 and this field is
      // 0.
      put_be(table, at + 18, t.offset - uint64_t{kPregap} * t.stride, width);
      put_be(table, at + 18 + width, t.offset, width);
      put_be(table, at + 18 + 2 * width, track_end, width);
    }
    // Filled in last, when the length is final: one track in the wide form gives 22 + 42 = 64.
    put_be(table, 0, table.size(), 4);
  } else {
    for (const track& t : tracks) {
      const size_t at = table.size();
      // The common fields end at byte 24 in the wide form and 16 in the narrow one; the remainder
      // stays zero apart from the wide form's sector count at 28.
      table.resize(at + (new_footer ? 32 : 20), 0);
      put_be(table, at, t.offset, width);
      put_be(table, at + width, uint64_t{t.sectors} * t.stride, width);
      put_be(table, at + 2 * width, nero_mode(v, t.data, t.stride), 4);
      put_be(table, at + 2 * width + 4, static_cast<uint64_t>(t.lba), 4);
      if (new_footer) put_be(table, at + 28, t.sectors, 4);
    }
  }
  // The cue points are collected either way but written for disc-at-once alone.
  if (!v.tao) chunk(out, new_footer ? "CUEX" : "CUES", cue);
  chunk(out, v.tao ? (new_footer ? "ETN2" : "ETNF") : (new_footer ? "DAOX" : "DAOI"), table);
  bytes sinf;
  add_be(sinf, tracks.size(), 4);
  chunk(out, "SINF", sinf);
  if (new_footer) {
    bytes mtyp;
    add_be(mtyp, 1, 4);
    chunk(out, "MTYP", mtyp);
  }
  chunk(out, "END!", {});
  // The footer has to be the last thing in the file, so that it can be found by counting back from
  // the end.
  if (new_footer) {
    add_text(out, "NER5");
    add_be(out, first_chunk, 8);
  } else {
    add_text(out, "NERO");
    add_be(out, first_chunk, 4);
  }
  const fs::path path = folder / (stem_for(v) + ".nrg");
  write_file(path, out);
  return path;
}

// --- DiscJuggler ---

uint32_t cdi_size_code(uint32_t stride) {
  switch (stride) {
    case 2048:
      return 0;
    case 2336:
      return 1;
    case 2352:
      return 2;
    case 2368:
      return 3;
    default:
      return 4;
  }
}

fs::path write_cdi(const variant& v, const bytes& iso, const fs::path& folder) {
  bytes out;
  const std::vector<track> tracks = lay_out(v, iso, kPregap, &out);
  const uint64_t descriptor = out.size();
  bytes d;
  add_le(d, 1, 2);  // sessions
  add_le(d, tracks.size(), 2);
  const uint8_t mark[10] = {0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  const std::string image_name = "C:\\Images\\" + stem_for(v) + ".cdi";
  for (size_t i = 0; i < tracks.size(); ++i) {
    const track& t = tracks[i];
    const uint32_t total = kPregap + t.sectors;
    // The record's length depends on the version, so later fields shift with it: 12 bytes here for
    // 3780 against 4, then 12 for version 4 against 4 in the medium block, and at the end nothing
    // for version 2, 87 bytes for 3780 and 9 for the others.
    if (v.version == 3780) {
      add_le(d, 0x12345678, 4);
      add_le(d, 0, 8);
    } else {
      add_le(d, 0, 4);
    }
    d.insert(d.end(), mark, mark + 10);
    d.insert(d.end(), mark, mark + 10);
    add_le(d, 0, 4);
    // A single length byte and no terminator: the stem disc gives a name of 18 characters.
    d.push_back(static_cast<uint8_t>(image_name.size()));
    add_text(d, image_name);
    d.insert(d.end(), 11, 0);
    add_le(d, 2, 4);
    add_le(d, 0, 4);
    if (v.version == 4) {
      add_le(d, 0x80000000, 4);
      add_le(d, 360000, 4);
      add_le(d, 0x00980000, 4);  // medium: CD (byte 2)
    } else {
      add_le(d, 333000, 4);
    }
    add_le(d, 2, 2);  // index entries
    add_le(d, kPregap, 4);
    add_le(d, t.sectors, 4);
    add_le(d, 0, 4);  // CD-Text blocks
    add_le(d, 0, 2);
    add_le(d, t.data ? static_cast<uint64_t>(v.mode) : 0, 4);
    add_le(d, 0, 4);
    add_le(d, 0, 4);                             // session
    add_le(d, i, 4);                             // track
    add_le(d, static_cast<uint64_t>(t.lba), 4);  // LBA + 150 of the pregap's first sector
    add_le(d, total, 4);
    d.insert(d.end(), 16, 0);
    add_le(d, cdi_size_code(t.stride), 4);
    add_le(d, t.data ? 4 : 0, 4);
    d.push_back(0);
    add_le(d, total, 4);
    add_le(d, 0, 4);
    d.insert(d.end(), 12, 0);
    add_le(d, 0, 4);
    if (v.version != 2) {
      d.insert(d.end(), 5, 0);
      add_le(d, v.version == 3780 ? 0xFFFFFFFF : 0, 4);
      if (v.version == 3780) d.insert(d.end(), 78, 0);
    }
  }
  // Session trailer, the end of the sessions and the disc block.
  add_le(d, 1, 4);
  add_le(d, 0, 4);
  add_le(d, 0, 4);
  if (v.version != 2) d.push_back(0);
  add_le(d, 0, 2);
  d.insert(d.end(), 32, 0);
  add(out, d);
  const uint32_t tag = v.version == 2 ? 0x80000004 : v.version == 3 ? 0x80000005 : 0x80000006;
  add_le(out, tag, 4);
  const bool from_end = tag == 0x80000006;
  // out.size() already includes the tag, and the 4 stands for this field itself, so the value is
  // the distance from the end of the file back to the descriptor: a descriptor of 300 bytes gives
  // 308. With the other two tags the field is its absolute offset.
  add_le(out, from_end ? out.size() + 4 - descriptor : descriptor, 4);
  const fs::path path = folder / (stem_for(v) + ".cdi");
  write_file(path, out);
  return path;
}

// --- loose sectors and ECM ---

fs::path write_loose(const variant& v, const bytes& iso, const fs::path& folder) {
  // Nothing beside the sectors records their mode or stride, and the variant's audio setting is
  // not looked at.
  const fs::path path = folder / "disc.bin";
  write_file(path, stored_track(iso, v.mode, v.stride, 0));
  return path;
}

fs::path write_ecm(const variant& v, const bytes& iso, const fs::path& folder) {
  const bool cooked = v.stride == kCooked;
  const fs::path path = folder / (cooked ? "disc.iso.ecm" : "disc.bin.ecm");
  write_file(path, ecm_encode(stored_track(iso, v.mode, v.stride, 0)));
  return path;
}

void put_header(bytes& out, int type, uint64_t count) {
  // count must be at least 1, as it is stored less one: two bits of type, five of count, then
  // seven a byte, low bits first, with the top bit set while more follow. Type 1 with 100 sectors
  // stores 99 as 8D 03.
  uint64_t n = count - 1;
  uint8_t b = static_cast<uint8_t>(type | (n & 0x1F) << 2);
  n >>= 5;
  if (n != 0) b |= 0x80;
  out.push_back(b);
  while (n != 0) {
    b = static_cast<uint8_t>(n & 0x7F);
    n >>= 7;
    if (n != 0) b |= 0x80;
    out.push_back(b);
  }
}

// The type of the sector at p (with left bytes after it): 1 to 3, or 0.
int sector_type(const uint8_t* p, size_t left) {
  static const uint8_t sync[12] = {0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
  // The length is tested first, so that the comparisons stay inside the stream.
  if (left >= kRaw && std::memcmp(p, sync, 12) == 0 && p[15] == 1 && sector_checks(p)) return 1;
  // Mode 2 is matched from the subheader, 16 bytes into a raw sector, which also fits 2336-byte
  // storage. In a raw stream the sync and header before it therefore become literals. Comparing
  // the two subheader copies avoids computing the sums at most positions.
  if (left >= 2336 && std::memcmp(p, p + 4, 4) == 0) {
    // The address can stay zero: the EDC starts at byte 16 and mode 2 parity leaves the header
    // out.
    uint8_t s[kRaw] = {};
    std::memcpy(s, sync, 12);
    s[15] = 2;
    std::memcpy(s + 16, p, 2336);
    if ((p[2] & 0x20) == 0 && sector_checks(s)) return 2;
    if ((p[2] & 0x20) != 0 && sector_checks(s)) return 3;
  }
  return 0;
}

}  // namespace

// The CRC runs low bit first, starts at 0 and is not inverted, so a run of zeros sums to 0.
uint32_t edc(const uint8_t* data, size_t size) {
  // A byte at a time from a table of the bitwise steps.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t e = i;
      for (int k = 0; k < 8; ++k) e = (e >> 1) ^ ((e & 1) ? 0xD8018001u : 0);
      t[i] = e;
    }
    return t;
  }();
  uint32_t e = 0;
  for (size_t i = 0; i < size; ++i) e = (e >> 8) ^ table[(e ^ data[i]) & 0xFF];
  return e;
}

// Needs 2352 readable bytes. Byte 15 and bit 0x20 of the subheader choose the layout. The sum is
// compared in memory order, just as raw_sectors copies it in, so the two must change together.
bool sector_checks(const uint8_t* sector) {
  bytes s(sector, sector + kRaw);
  uint32_t want;
  if (s[15] == 1) {
    want = edc(s.data(), 2064);
    if (std::memcmp(&s[2064], &want, 4) != 0) return false;
  } else if ((s[18] & 0x20) != 0) {
    // This form carries no parity, so the EDC over bytes 16 to 2347 settles the answer.
    want = edc(s.data() + 16, 2332);
    return std::memcmp(&s[2348], &want, 4) == 0;
  } else {
    want = edc(s.data() + 16, 2056);
    if (std::memcmp(&s[2072], &want, 4) != 0) return false;
  }
  std::array<uint8_t, 276> p;
  parity(s.data(), &p);
  return std::memcmp(&s[2076], p.data(), 276) == 0;
}

// A partial last block is dropped, and an empty iso gives an empty result.
bytes raw_sectors(const bytes& iso, int mode, int64_t first_lba) {
  const size_t count = iso.size() / kCooked;
  bytes raw(count * kRaw, 0);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* s = raw.data() + i * kRaw;
    // Bytes 0 and 11 keep the zeros of the allocation and complete the sync pattern.
    std::memset(s + 1, 0xFF, 10);
    put_msf(s + 12, first_lba + static_cast<int64_t>(i));
    s[15] = static_cast<uint8_t>(mode);
    const uint8_t* block = iso.data() + i * kCooked;
    uint32_t e;
    if (mode == 1) {
      std::memcpy(s + 16, block, kCooked);
      e = edc(s, 2064);
      std::memcpy(s + 2064, &e, 4);
    } else {
      // The subheader is stored twice, as sector_type expects. Its bit 0x20 is clear, so
      // sector_checks takes the form with parity.
      const uint8_t sub[4] = {0, 0, 0x08, 0};
      std::memcpy(s + 16, sub, 4);
      std::memcpy(s + 20, sub, 4);
      std::memcpy(s + 24, block, kCooked);
      e = edc(s + 16, 2056);
      std::memcpy(s + 2072, &e, 4);
    }
    std::array<uint8_t, 276> p;
    // Has to come last: the sums take in the EDC, and the mode byte decides whether the header
    // counts.
    parity(s, &p);
    std::memcpy(s + 2076, p.data(), p.size());
  }
  return raw;
}

// max_sectors caps runs of sectors and must be at least 1, or the loop would not advance; literal
// runs have no cap.
bytes ecm_encode(const bytes& stream, size_t max_sectors) {
  // Bytes kept and bytes covered per unit. Type 1 keeps 3 of address and 2048 of data, type 2
  // keeps 4 of subheader and 2048 of data, type 3 keeps 4 and 2324.
  static const uint32_t kStored[4] = {1, 2051, 2052, 2328};
  static const uint32_t kProduced[4] = {1, 2352, 2336, 2336};
  bytes out = {'E', 'C', 'M', 0};
  size_t at = 0;
  while (at < stream.size()) {
    const int type = sector_type(stream.data() + at, stream.size() - at);
    size_t count = 0;
    size_t end = at;
    // The type is worked out again at each position, so a literal run grows byte by byte until a
    // sector matches. The first position matches by definition, which gives put_header its count
    // of at least 1.
    while (end < stream.size() && (type == 0 || count < max_sectors) &&
           sector_type(stream.data() + end, stream.size() - end) == type) {
      end += kProduced[type];
      ++count;
      if (type == 0) {
        // Literal runs stop where a sector begins.
        continue;
      }
    }
    put_header(out, type, count);
    for (size_t k = 0; k < count; ++k) {
      const uint8_t* p = stream.data() + at + k * kProduced[type];
      if (type == 0)
        out.push_back(*p);
      else if (type == 1) {
        out.insert(out.end(), p + 12, p + 15);
        out.insert(out.end(), p + 16, p + 2064);
      } else {
        // Keeps one copy of the subheader; the second copy, the EDC and any parity follow from the
        // kept bytes.
        out.insert(out.end(), p, p + 4);
        out.insert(out.end(), p + 8, p + 8 + (kStored[type] - 4));
      }
    }
    at = end;
  }
  // The end mark is a type 0 header whose stored count is 0xFFFFFFFF: FC holds the low five bits,
  // the next four bytes the other 27.
  out.insert(out.end(), {0xFC, 0xFF, 0xFF, 0xFF, 0x3F});
  // Sums the original stream, not the encoded bytes.
  add_le(out, edc(stream.data(), stream.size()), 4);
  return out;
}

// Rows with stride 2336 use mode 2, because stored_track forces that mode while the tables report
// the one given here. No row sets both data_file and file_per_track.
const std::vector<variant> kVariants = {
    {"mds_2352_mode1", family::mds, 1, 2352},
    {"mds_2352_mode2", family::mds, 2, 2352},
    {"mds_2048", family::mds, 1, 2048},
    {"mds_2448", family::mds, 1, 2448},
    {"mds_2336", family::mds, 2, 2336},
    {"mds_audio_after", family::mds, 1, 2352, audio::after},
    {"mds_audio_before", family::mds, 2, 2352, audio::before},
    {"mds_file_per_track", family::mds, 1, 2352, audio::after, 0, false, false, true},
    {"mdf_given_2448", family::mds, 2, 2448, audio::none, 0, false, true},
    {"ccd_mode1", family::ccd, 1, 2352},
    {"ccd_mode2", family::ccd, 2, 2352},
    {"ccd_audio_after", family::ccd, 1, 2352, audio::after},
    {"ccd_audio_before", family::ccd, 1, 2352, audio::before},
    {"img_given", family::ccd, 2, 2352, audio::after, 0, false, true},
    {"nrg_nero_dao_2352", family::nrg, 1, 2352, audio::none, 0},
    {"nrg_nero_tao_2048", family::nrg, 1, 2048, audio::none, 0, true},
    {"nrg_ner5_dao_2048", family::nrg, 1, 2048, audio::none, 5},
    {"nrg_ner5_dao_2448", family::nrg, 2, 2448, audio::none, 5},
    {"nrg_ner5_dao_2336", family::nrg, 2, 2336, audio::none, 5},
    {"nrg_ner5_tao_2352_mode2", family::nrg, 2, 2352, audio::none, 5, true},
    {"nrg_ner5_dao_audio_after", family::nrg, 1, 2352, audio::after, 5},
    {"nrg_ner5_dao_audio_before", family::nrg, 1, 2352, audio::before, 5},
    {"cdi_v2_2352", family::cdi, 1, 2352, audio::none, 2},
    {"cdi_v3_2048", family::cdi, 1, 2048, audio::none, 3},
    {"cdi_v35_2336", family::cdi, 2, 2336, audio::none, 35},
    {"cdi_v3780_2352_mode2", family::cdi, 2, 2352, audio::after, 3780},
    {"cdi_v4_2448", family::cdi, 1, 2448, audio::none, 4},
    {"cdi_v4_2368", family::cdi, 2, 2368, audio::none, 4},
    {"cdi_v35_audio_before", family::cdi, 1, 2352, audio::before, 35},
    {"raw_2448_mode1", family::loose, 1, 2448},
    {"raw_2448_mode2", family::loose, 2, 2448},
    {"raw_2336", family::loose, 2, 2336},
    {"ecm_mode1", family::ecm, 1, 2352},
    {"ecm_mode2", family::ecm, 2, 2352},
    {"ecm_iso", family::ecm, 1, 2048},
};

fs::path write_variant(const variant& v, const bytes& iso, const fs::path& folder) {
  switch (v.kind) {
    case family::mds:
      return write_mds(v, iso, folder);
    case family::ccd:
      return write_ccd(v, iso, folder);
    case family::nrg:
      return write_nrg(v, iso, folder);
    case family::cdi:
      return write_cdi(v, iso, folder);
    case family::loose:
      return write_loose(v, iso, folder);
    case family::ecm:
      return write_ecm(v, iso, folder);
  }
  // Reached only if kind holds a value outside the cases above.
  throw std::logic_error("unknown image family");
}

// Works out the path without checking that the file exists. ECM gives an empty path, as its file
// holds encoded sectors rather than the stored ones.
fs::path data_file(const variant& v, const fs::path& folder) {
  const std::string stem = stem_for(v);
  switch (v.kind) {
    case family::mds:
      return folder / (stem + ".mdf");
    case family::ccd:
      return folder / (stem + ".img");
    case family::nrg:
      return folder / (stem + ".nrg");
    case family::cdi:
      return folder / (stem + ".cdi");
    case family::loose:
      return folder / "disc.bin";
    case family::ecm:
      break;
  }
  return {};
}

}  // namespace image_writers
