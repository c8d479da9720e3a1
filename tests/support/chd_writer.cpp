/*
 * Builds CHD disc images in memory for tests and takes existing ones apart. Both directions meet
 * in content: sectors laid out as CD frames, or a file decoded hunk by hunk, fill it, and
 * write_chd turns it into version 5 file bytes with one codec. Options can make single hunks
 * decode to a wrong length or refer to a parent. The external chdman program can also create and
 * verify images. Failures are thrown as std::runtime_error, except that verify returns the
 * program's output.
 */
#include "support/chd_writer.h"

#include <zlib.h>
#ifdef TESK_CHD_ZSTD
#include <zstd.h>
#endif

#include <cstring>
#include <map>
#include <stdexcept>

#include "disc/filters/chd/chd_header.h"
#ifdef TESK_CHD
#include "disc/filters/chd/chd_codecs.h"
#include "disc/filters/chd/chd_image.h"
#endif
#include "support/disc_builder.h"
#include "texts/reasons.h"

namespace chd_writer {

namespace fs = std::filesystem;

namespace {

// A frame is 2352 bytes of sector data followed by 96 bytes of subcode.
constexpr uint32_t kFrame = 2448;
constexpr uint32_t kFrameData = 2352;
// Map entry types. Numbers below 4 select a compressor slot; write_chd fills only slot 0. Type 11
// appears just in the packed map and becomes type 6 in the 12-byte entries.
constexpr uint8_t kTypeNone = 4, kTypeSelf = 5, kTypeParent = 6, kTypeParentSelf = 11;

// Packs values most significant bit first, without alignment between them; unused bits of the last
// byte stay zero. Putting 4 in 4 bits twice gives the byte 0x44.
class bit_writer {
public:
  void put(uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (bits_ % 8 == 0) data_.push_back(0);
      if ((value >> i & 1) != 0) data_.back() |= static_cast<uint8_t>(0x80 >> bits_ % 8);
      ++bits_;
    }
  }
  const bytes& data() const { return data_; }

private:
  bytes data_;
  uint64_t bits_ = 0;
};

// Width of the highest set bit: 5 needs 3 bits, 0 needs none. A width of 0 makes put write
// nothing, so such a field vanishes from the map.
int bits_for(uint64_t value) {
  int bits = 0;
  while (value >> bits != 0) ++bits;
  return bits;
}

// Negative window bits give a raw deflate stream, with no zlib header or checksum around it.
bytes deflate_raw(const uint8_t* data, size_t size) {
  z_stream zs{};
  if (deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  // With room for the worst case, a single deflate call with Z_FINISH can complete the stream.
  bytes out(deflateBound(&zs, size));
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = static_cast<uInt>(size);
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  const int r = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  // Freed before the result is checked, so that a throw does not leak the zlib state.
  deflateEnd(&zs);
  if (r != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

bytes zstd(const uint8_t* data, size_t size) {
#ifdef TESK_CHD_ZSTD
  bytes out(ZSTD_compressBound(size));
  const size_t n = ZSTD_compress(out.data(), out.size(), data, size, 19);
  if (ZSTD_isError(n)) throw std::runtime_error("ZSTD_compress");
  out.resize(n);
  return out;
#else
  (void)data;
  (void)size;
  throw std::runtime_error(missing_codec("cdzs"));
#endif
}

// The CD container: no frame flagged for ECC, the base stream's length, the
// base and subcode streams. extra (-1, 0, +1) changes the base data's length.
bytes cd_block(const bytes& hunk, bool use_zstd, int extra) {
  const size_t frames = hunk.size() / kFrame;
  bytes base, sub;
  // Sector data and subcode are split because each is compressed as a stream of its own, all
  // frames together.
  for (size_t f = 0; f < frames; ++f) {
    const uint8_t* frame = hunk.data() + f * kFrame;
    base.insert(base.end(), frame, frame + kFrameData);
    sub.insert(sub.end(), frame + kFrameData, frame + kFrame);
  }
  // The stream itself stays valid; only its decoded length is one byte off from what the hunk
  // needs.
  if (extra < 0) base.pop_back();
  if (extra > 0) base.push_back(0);
  auto pack = [use_zstd](const bytes& b) {
    return use_zstd ? zstd(b.data(), b.size()) : deflate_raw(b.data(), b.size());
  };
  const bytes base_stream = pack(base), sub_stream = pack(sub);
  // The length field widens with the hunk, not with the stream: 8 frames are 19584 bytes and take
  // 2 bytes, 27 frames are 66096 and take 3.
  const int length_bytes = hunk.size() < 65536 ? 2 : 3;
  // One flag bit per frame, rounded up to bytes, then the length. For 8 frames the streams start
  // at byte 3.
  bytes block((frames + 7) / 8 + length_bytes, 0);
  put_be(block, (frames + 7) / 8, base_stream.size(), length_bytes);
  block.insert(block.end(), base_stream.begin(), base_stream.end());
  block.insert(block.end(), sub_stream.begin(), sub_stream.end());
  return block;
}

}  // namespace

// Big-endian, filled from the last byte backwards; higher bits that do not fit in count bytes are
// dropped. It overwrites and never grows data: at throws past the end.
void put_be(bytes& data, size_t at, uint64_t value, int count) {
  for (int i = count - 1; i >= 0; --i, value >>= 8) data.at(at + i) = static_cast<uint8_t>(value);
}

uint64_t get_be(const bytes& data, size_t at, int count) {
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | data.at(at + i);
  return value;
}

// Takes a comma-separated list and reports the first codec in it that cannot be used, or an empty
// string. Without TESK_CHD, every listed codec in the table counts as missing.
std::string missing_codec(const std::string& codecs) {
  struct codec_package {
    char codec[5];
    const char* package;
  };
  static const codec_package kPackages[] = {{"cdlz", "liblzma-dev"},
                                            {"lzma", "liblzma-dev"},
                                            {"cdfl", "libflac-dev"},
                                            {"flac", "libflac-dev"},
                                            {"cdzs", "libzstd-dev"}};
  for (const codec_package& c : kPackages) {
    // The added commas make only whole names match, at either end of the list too.
    if (("," + codecs + ",").find(std::string(",") + c.codec + ",") == std::string::npos) continue;
#ifdef TESK_CHD
    if (chd_codec_known(chd_tag(c.codec))) continue;
#endif
    return std::string(c.package) + " not found: " + c.codec + " cases skipped";
  }
  return "";
}

fs::path chdman() { return testing_support::find_program("chdman"); }

// The hunk size is given in frames here but handed to chdman in bytes.
void createcd(const fs::path& input, const fs::path& output, const std::string& codecs,
              int frames) {
  const testing_support::run_result r = disc_builder::run_command(
      {chdman().string(), "createcd", "-f", "-i", input.string(), "-o", output.string(), "-c",
       codecs, "-hs", std::to_string(frames * kFrame)},
      input.parent_path());
  if (r.status != 0) throw std::runtime_error("chdman createcd failed: " + r.out + r.err);
}

// An empty string means the image verified; otherwise it is what chdman printed.
std::string verify(const fs::path& path) {
  const testing_support::run_result r = disc_builder::run_command(
      {chdman().string(), "verify", "-i", path.string()}, path.parent_path());
  return r.status == 0 ? "" : r.out + r.err;
}

namespace {

// One data track of the type whose sectors, stored bytes each, are data.
content one_track(const bytes& data, uint32_t stored, const char* type, uint32_t frames) {
  const size_t sectors = data.size() / stored;
  // The track is padded to a multiple of 4 frames, while FRAMES in the metadata keeps the real
  // count: 5 sectors give FRAMES:5 and 8 frames of logical data.
  const size_t padded = (sectors + 3) / 4 * 4;
  content c;
  c.hunk_bytes = frames * kFrame;
  c.logical_bytes = padded * kFrame;
  const std::string text = std::string("TRACK:1 TYPE:") + type +
                           " SUBTYPE:NONE FRAMES:" + std::to_string(sectors) +
                           " PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0";
  metadata m{0x43485432, 1, bytes(text.begin(), text.end())};
  // The terminating zero is part of the metadata and counts in its stored length.
  m.data.push_back(0);
  c.meta.push_back(m);
  // Rounded up again to whole hunks, beyond logical_bytes: 8 padded frames in hunks of 3 become 9
  // frames. Whatever a sector does not fill in its frame stays zero.
  bytes logical((padded + frames - 1) / frames * frames * kFrame, 0);
  for (size_t s = 0; s < sectors; ++s)
    std::memcpy(logical.data() + s * kFrame, data.data() + s * stored, stored);
  for (size_t at = 0; at < logical.size(); at += c.hunk_bytes)
    c.hunks.emplace_back(logical.begin() + at, logical.begin() + at + c.hunk_bytes);
  return c;
}

}  // namespace

content from_iso(const bytes& iso, uint32_t frames) {
  return one_track(iso, 2048, "MODE1", frames);
}

content from_raw_mode1(const bytes& raw, uint32_t frames) {
  return one_track(raw, 2352, "MODE1_RAW", frames);
}

content read_chd(const fs::path& path) {
#ifndef TESK_CHD
  throw std::runtime_error("CHD support is not built in: cannot read " + path.string());
#else
  std::unique_ptr<image_bytes> file = open_host_image_bytes(path);
  if (file == nullptr) throw std::runtime_error("cannot open " + path.string());
  chd_header header;
  reason why;
  std::vector<chd_hunk> map;
  if (!chd_read_header(*file, &header, &why) || !chd_read_map(*file, header, &map, &why))
    throw std::runtime_error(reason_text(why));
  // The reader supplies the header and map; the hashes and the metadata are picked from the raw
  // bytes directly.
  const bytes raw = testing_support::read_file(path);
  content c;
  c.hunk_bytes = header.hunk_bytes;
  c.logical_bytes = header.logical_bytes;
  std::memcpy(c.raw_sha1, raw.data() + 64, 20);
  std::memcpy(c.sha1, raw.data() + 84, 20);
  // Metadata is a linked list: a 16-byte entry header holds tag, flags, a 3-byte length and the
  // next entry's offset, then the data follows. Offset 0 ends the list.
  for (uint64_t at = header.meta_offset; at != 0; at = get_be(raw, at + 8, 8)) {
    metadata m;
    m.tag = static_cast<uint32_t>(get_be(raw, at, 4));
    m.flags = raw.at(at + 4);
    const size_t length = get_be(raw, at + 5, 3);
    m.data.assign(raw.begin() + at + 16, raw.begin() + at + 16 + length);
    c.meta.push_back(m);
  }
  std::unique_ptr<chd_decoder> decoder = chd_decoder::make(header.hunk_bytes);
  bytes block(header.hunk_bytes);
  for (const chd_hunk& hunk : map) {
    bytes out(header.hunk_bytes);
    reason_id cause = reason_id::none;
    if (!chd_read_hunk(*file, header, hunk, *decoder, block.data(), out.data(), &cause))
      throw std::runtime_error("hunk: " + reason_text(cause));
    c.hunks.push_back(std::move(out));
  }
  return c;
#endif
}

// Tells whether any hunk's CD container flags a frame for ECC, looking at the flag bytes that open
// each block.
bool has_ecc_flags(const fs::path& path) {
#ifndef TESK_CHD
  throw std::runtime_error("CHD support is not built in: cannot read " + path.string());
#else
  std::unique_ptr<image_bytes> file = open_host_image_bytes(path);
  chd_header header;
  reason why;
  std::vector<chd_hunk> map;
  if (file == nullptr || !chd_read_header(*file, &header, &why) ||
      !chd_read_map(*file, header, &map, &why))
    throw std::runtime_error("cannot read the map of " + path.string());
  const bytes raw = testing_support::read_file(path);
  const size_t bitmap = (header.hunk_bytes / kFrame + 7) / 8;
  for (const chd_hunk& hunk : map) {
    // Blocks not made by a codec, and those of cdfl, are passed over so that their first bytes are
    // not taken for flags.
    if (hunk.store != chd_store::codec || header.compressors[hunk.slot] == chd_tag("cdfl"))
      continue;
    for (size_t i = 0; i < bitmap; ++i) {
      if (raw.at(hunk.offset + i) != 0) return true;
    }
  }
  return false;
#endif
}

// Lays out header, metadata, then the map before or after the blocks as map_first asks. Any codec
// name other than cdzs goes into the header as given, but its blocks are deflated.
bytes write_chd(const content& c, const options& o) {
  const bool use_zstd = std::string(o.codec) == "cdzs";
  bytes file(124, 0);
  std::memcpy(file.data(), "MComprHD", 8);
  put_be(file, 8, 124, 4);
  put_be(file, kVersionField, 5, 4);
  put_be(file, kCompressorsField, get_be(bytes(o.codec, o.codec + 4), 0, 4), 4);
  put_be(file, 32, c.logical_bytes, 8);
  put_be(file, 48, 124, 8);
  put_be(file, kHunkBytesField, c.hunk_bytes, 4);
  put_be(file, kUnitBytesField, kFrame, 4);
  // Both hashes are copied, not computed, so changing the hunks of a content leaves them as they
  // were.
  std::memcpy(file.data() + 64, c.raw_sha1, 20);
  std::memcpy(file.data() + 84, c.sha1, 20);
  for (size_t i = 0; i < c.meta.size(); ++i) {
    const metadata& m = c.meta[i];
    const size_t at = file.size();
    file.resize(at + 16);
    put_be(file, at, m.tag, 4);
    file[at + 4] = m.flags;
    put_be(file, at + 5, m.data.size(), 3);
    // The last entry's next offset stays zero and ends the list. An entry at 124 with 100 bytes of
    // data points to 240.
    if (i + 1 < c.meta.size()) put_be(file, at + 8, at + 16 + m.data.size(), 8);
    file.insert(file.end(), m.data.begin(), m.data.end());
  }

  // Entry types and blocks; the 12-byte entries that the map CRC covers.
  struct entry {
    uint8_t type;
    uint64_t length = 0, target = 0;
    uint16_t crc = 0;
  };
  std::vector<entry> entries;
  std::vector<bytes> blocks;
  std::map<std::string, size_t> first_of;  // by the hunk's bytes
  uint64_t longest = 0, last_target = 0;
  for (size_t h = 0; h < c.hunks.size(); ++h) {
    const bytes& hunk = c.hunks[h];
    const int hint = static_cast<int>(h);
    entry e{0};
    // Taken from the intact hunk, so it does not depend on how the block is stored or altered.
    e.crc = chd_crc16(hunk.data(), hunk.size());
    const std::string key(hunk.begin(), hunk.end());
    const auto seen = first_of.find(key);
    if (hint == o.parent_hunk) {
      e.type = kTypeParentSelf;
    } else if (seen != first_of.end() && hint != o.short_hunk && hint != o.long_hunk) {
      // Only hunks with a block of their own enter first_of, so a self reference never leads to
      // another reference. The short and long hunks skip this branch, as a reference would lose
      // their altered length.
      e.type = kTypeSelf;
      e.target = seen->second;
      last_target = std::max(last_target, e.target);
    } else {
      first_of.emplace(key, h);
      bytes block = cd_block(hunk, use_zstd,
                             hint == o.short_hunk  ? -1
                             : hint == o.long_hunk ? 1
                                                   : 0);
      // A block that saves nothing is replaced by the plain hunk, except where the altered length
      // must survive.
      if (block.size() >= hunk.size() && hint != o.short_hunk && hint != o.long_hunk) {
        e.type = kTypeNone;
        block = hunk;
      }
      e.length = block.size();
      // Plain blocks count too, though their entries carry no length, so the field may be wider
      // than the compressed ones need.
      longest = std::max(longest, e.length);
      blocks.push_back(std::move(block));
    }
    entries.push_back(e);
  }
  const int length_bits = bits_for(longest), self_bits = bits_for(last_target);
  bit_writer bits;
  // Code lengths of the map's Huffman tree. With all 16 codes 4 bits long, each type's canonical
  // code is its own number, so types can be written as plain 4-bit values.
  for (int i = 0; i < 16; ++i) bits.put(4, 4);
  // All types come first; the fields of every entry follow in a second pass.
  for (const entry& e : entries) bits.put(e.type, 4);
  bytes rebuilt;
  for (size_t h = 0; h < entries.size(); ++h) {
    const entry& e = entries[h];
    // The entry as a reader expands it: type, 3 bytes of length, 6 of offset, 2 of CRC. Only its
    // CRC is stored, over all entries.
    bytes r(12, 0);
    r[0] = e.type;
    if (e.type == 0) {
      bits.put(e.length, length_bits);
      bits.put(e.crc, 16);
      put_be(r, 1, e.length, 3);
      put_be(r, 10, e.crc, 2);
    } else if (e.type == kTypeNone) {
      // No length is packed, since it is the hunk size.
      bits.put(e.crc, 16);
      put_be(r, 1, c.hunk_bytes, 3);
      put_be(r, 10, e.crc, 2);
    } else if (e.type == kTypeSelf) {
      bits.put(e.target, self_bits);
      put_be(r, 4, e.target, 6);
    } else {
      // Nothing but the type is packed. The expanded offset is the hunk's own position in frames:
      // hunk 3 of 8-frame hunks gives 24.
      r[0] = kTypeParent;
      put_be(r, 4, h * c.hunk_bytes / kFrame, 6);
    }
    rebuilt.insert(rebuilt.end(), r.begin(), r.end());
  }
  // Block offsets within the 12-byte entries run from the first block on.
  bytes map(16, 0);
  put_be(map, 0, bits.data().size(), 4);
  // One byte for each field width, the third left zero: widths 14 and 2 give 0E 02 00.
  put_be(map, 12, static_cast<uint64_t>(length_bits) << 16 | static_cast<uint64_t>(self_bits) << 8,
         3);
  map.insert(map.end(), bits.data().begin(), bits.data().end());
  // The map's size is final here, as block offsets are not packed into it, so the blocks' start
  // can be worked out before anything is appended.
  const uint64_t first_block = o.map_first ? file.size() + map.size() : file.size();
  uint64_t cursor = first_block;
  for (size_t h = 0, b = 0; h < entries.size(); ++h) {
    if (entries[h].type == 0 || entries[h].type == kTypeNone) {
      put_be(rebuilt, h * 12 + 4, cursor, 6);
      // Only entries with a block advance b and the cursor, in the order the blocks are appended
      // below.
      cursor += blocks[b++].size();
    }
  }
  put_be(map, 4, first_block, 6);
  // Must come after the offsets are filled in, because the CRC covers them.
  put_be(map, 10, chd_crc16(rebuilt.data(), rebuilt.size()), 2);

  if (o.map_first) {
    put_be(file, kMapOffsetField, file.size(), 8);
    file.insert(file.end(), map.begin(), map.end());
  }
  for (const bytes& b : blocks) file.insert(file.end(), b.begin(), b.end());
  if (!o.map_first) {
    put_be(file, kMapOffsetField, file.size(), 8);
    file.insert(file.end(), map.begin(), map.end());
  }
  return file;
}

}  // namespace chd_writer
