#include "disc/chd_image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "disc/chd_tracks.h"

namespace {

struct cached {
  // UINT32_MAX marks an empty entry; the frame limit in the header check keeps real hunk numbers
  // far below it.
  uint32_t hunk = UINT32_MAX;
  std::vector<uint8_t> bytes;
};

// Decoded hunks kept: the first two that an image decodes (they hold the
// volume descriptor and the root directory, which every open reads), then
// the one being read and the one before it.
struct hunk_cache {
  cached pinned[2];
  cached recent[2];
};

// What the last image closed leaves for the next open of the same file. The
// game file reader opens the image anew for every read; without this the
// directory hunks, and the hunk where one file ends and the next begins,
// would be decoded again at every open. It is taken only when the file's
// size, header and whole map are unchanged, so a kept hunk is what decoding
// would give (each entry carries the CRC of the decoded hunk).
struct kept_image {
  std::filesystem::path path;
  uint64_t size = 0;
  uint8_t header[kChdHeaderSize] = {};
  std::vector<chd_hunk> map;
  hunk_cache cache;
};
kept_image g_kept;

class chd_source final : public chd_image {
public:
  ~chd_source() override {
    if (decoder_ == nullptr) return;  // never opened whole
    try {
      g_kept.path = path_;
      g_kept.size = file_->size();
      std::memcpy(g_kept.header, raw_header_, sizeof raw_header_);
      g_kept.map = std::move(map_);
      g_kept.cache = std::move(cache_);
    } catch (const std::exception&) {
      g_kept = kept_image{};
    }
  }

  uint64_t size() const override { return track_.frames * track_.stored; }
  uint32_t sector_size() const override { return track_.stored; }
  const char* fault() const override { return fault_; }

  bool read(uint64_t position, void* out, size_t length) override {
    if (position > size() || length > size() - position) return false;
    auto* dest = static_cast<uint8_t*>(out);
    while (length > 0) {
      const uint64_t sector = position / track_.stored;
      const uint32_t within = static_cast<uint32_t>(position % track_.stored);
      const size_t chunk = std::min<size_t>(length, track_.stored - within);
      const uint64_t frame = track_.first_frame + sector;
      const uint8_t* hunk = decoded(static_cast<uint32_t>(frame / frames_per_hunk_));
      if (hunk == nullptr) return false;
      std::memcpy(dest, hunk + (frame % frames_per_hunk_) * kChdFrame + within, chunk);
      dest += chunk;
      position += chunk;
      length -= chunk;
    }
    return true;
  }

  bool open(const std::filesystem::path& path, std::string* why) {
    file_ = open_host_bytes(path);
    if (file_ == nullptr) return fail(why, "cannot be opened as a file");
    if (!chd_read_header(*file_, &header_, why)) return false;
    for (uint32_t tag : header_.compressors) {
      if (tag == 0 || chd_codec_known(tag)) continue;
      if (chd_codec_for_cd(tag))
        return fail(why, "CHD uses the codec '" + chd_tag_text(tag) +
                             "', which this build does not decode");
      return fail(why, "CHD uses an unknown codec '" + chd_tag_text(tag) + "'");
    }
    if (!chd_find_data_track(*file_, header_, &track_, why)) return false;
    if (!chd_read_map(*file_, header_, &map_, why)) return false;
    if (!file_->read(0, raw_header_, sizeof raw_header_)) return fail(why, "cannot be read");
    frames_per_hunk_ = header_.hunk_bytes / kChdFrame;
    block_.resize(header_.hunk_bytes);
    path_ = path;
    if (g_kept.path == path && g_kept.size == file_->size() &&
        std::memcmp(g_kept.header, raw_header_, sizeof raw_header_) == 0 && g_kept.map == map_) {
      cache_ = std::move(g_kept.cache);
    } else {
      for (cached* group : {cache_.pinned, cache_.recent}) {
        for (int i = 0; i < 2; ++i)
          group[i] = cached{UINT32_MAX, std::vector<uint8_t>(header_.hunk_bytes)};
      }
    }
    g_kept = kept_image{};
    decoder_ = chd_decoder::make(header_.hunk_bytes);
    if (decoder_ == nullptr) return fail(why, "out of memory");
    return true;
  }

private:
  bool fail(std::string* why, const std::string& reason) {
    *why = reason;
    return false;
  }

  // The decoded hunk, from the cache or decoded into a free pinned entry or
  // the older recent one.
  const uint8_t* decoded(uint32_t h) {
    for (cached& c : cache_.pinned) {
      if (c.hunk == h) return c.bytes.data();
    }
    cached* recent = cache_.recent;
    if (recent[0].hunk == h) return recent[0].bytes.data();
    // recent[0] is the latest used. After the swap it is the older one, which is either the hit or
    // the entry to overwrite: with 5 and 6 held and 6 latest, asking for 7 replaces 5.
    std::swap(recent[0], recent[1]);
    if (recent[0].hunk == h) return recent[0].bytes.data();
    cached* slot = &recent[0];
    for (cached& c : cache_.pinned) {
      if (c.hunk == UINT32_MAX) {
        slot = &c;
        break;
      }
    }
    // Decoding overwrites the bytes, so the old number has to go first; otherwise a failed decode
    // would leave spoilt bytes that count as a hit.
    slot->hunk = UINT32_MAX;
    if (!decode(h, slot->bytes.data())) return nullptr;
    slot->hunk = h;
    return slot->bytes.data();
  }

  bool decode(uint32_t h, uint8_t* out) {
    const char* reason = nullptr;
    if (chd_read_hunk(*file_, header_, map_[h], *decoder_, block_.data(), out, &reason))
      return true;
    // Formatted in place: a read never allocates.
    std::snprintf(fault_, sizeof fault_, "CHD hunk %u is damaged: %s", h, reason);
    return false;
  }

  std::unique_ptr<image_bytes> file_;
  chd_header header_;
  chd_track track_;
  std::vector<chd_hunk> map_;
  uint32_t frames_per_hunk_ = 1;
  std::unique_ptr<chd_decoder> decoder_;
  std::vector<uint8_t> block_;
  hunk_cache cache_;
  std::filesystem::path path_;
  uint8_t raw_header_[kChdHeaderSize] = {};
  char fault_[96] = "";
};

}  // namespace

bool chd_read_hunk(image_bytes& file, const chd_header& header, const chd_hunk& hunk,
                   chd_decoder& decoder, uint8_t* block, uint8_t* out, const char** why) {
  if (hunk.store == chd_store::zero) {
    std::memset(out, 0, header.hunk_bytes);
    return true;
  }
  // A raw hunk goes straight into out without passing through block; its length must equal
  // hunk_bytes, as the map reader sets it.
  if (!file.read(hunk.offset, hunk.store == chd_store::raw ? out : block, hunk.length)) {
    *why = "it cannot be read";
    return false;
  }
  if (hunk.store == chd_store::codec &&
      !decoder.decode(header.compressors[hunk.slot], block, hunk.length, out, why))
    return false;
  // The CRC covers the decoded bytes, so it also catches a block that decodes to the right length
  // but the wrong content.
  if (hunk.has_crc && chd_crc16(out, header.hunk_bytes) != hunk.crc) {
    *why = "its CRC does not match";
    return false;
  }
  return true;
}

std::unique_ptr<chd_image> open_chd(const std::filesystem::path& path, std::string* why) {
  try {
    auto source = std::make_unique<chd_source>();
    if (!source->open(path, why)) return nullptr;
    return source;
  } catch (const std::bad_alloc&) {
    *why = "out of memory";
    return nullptr;
  }
}
