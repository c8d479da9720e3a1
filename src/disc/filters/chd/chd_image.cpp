#include "disc/filters/chd/chd_image.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "disc/filters/chd/chd_tracks.h"

namespace {

struct cached {
  uint32_t hunk = UINT32_MAX;
  std::vector<uint8_t> bytes;
};

// Decoded hunks kept: the first two that the image decodes (they hold the
// volume descriptor and the root directory, which every lookup reads), then
// the one being read and the one before it, for the hunk where one file ends
// and the next begins.
struct hunk_cache {
  cached pinned[2];
  cached recent[2];
};

class chd_track_bytes final : public chd_image {
public:
  uint64_t size() const override { return track_.frames * track_.stored; }
  uint32_t sector_size() const override { return track_.stored; }
  const reason& why() const override { return why_; }

  bool read(uint64_t position, void* out, size_t length) override {
    if (position > size() || length > size() - position) {
      why_ = reason();  // not held: no hunk at fault
      return false;
    }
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

  // The blocks of the hunks that hold the runs, told to the file's bytes.
  bool gather(std::vector<byte_run> runs) override {
    std::vector<byte_run> blocks;
    try {
      for (const byte_run& run : runs) {
        const uint64_t end = std::min(run.end, size());
        if (run.start >= end) continue;
        const uint64_t first = (track_.first_frame + run.start / track_.stored) / frames_per_hunk_;
        const uint64_t last = (track_.first_frame + (end - 1) / track_.stored) / frames_per_hunk_;
        for (uint64_t h = first; h <= last && h < map_.size(); ++h) {
          const chd_hunk& hunk = map_[h];
          if (hunk.store != chd_store::zero)
            blocks.push_back({hunk.offset, hunk.offset + hunk.length});
        }
      }
    } catch (const std::bad_alloc&) {
      return true;  // read as the reads ask
    }
    return file_->gather(std::move(blocks));
  }

  // Not a disc, or unreadable when the file is cut short, its map is damaged
  // or memory runs out.
  source_outcome open(std::unique_ptr<image_bytes> file, reason* why) {
    file_ = std::move(file);
    if (file_ == nullptr) return refuse(why, reason_id::not_openable_as_file);
    if (!chd_read_header(*file_, &header_, why) ||
        !chd_find_data_track(*file_, header_, &track_, why))
      return cut_short(why->id) ? source_outcome::unreadable : source_outcome::not_disc;
    if (!chd_read_map(*file_, header_, &map_, why))
      return why->id == reason_id::chd_needs_parent ? source_outcome::not_disc
                                                    : source_outcome::unreadable;
    frames_per_hunk_ = header_.hunk_bytes / kChdFrame;
    block_.resize(header_.hunk_bytes);
    for (cached* group : {cache_.pinned, cache_.recent}) {
      for (int i = 0; i < 2; ++i)
        group[i] = cached{UINT32_MAX, std::vector<uint8_t>(header_.hunk_bytes)};
    }
    decoder_ = chd_decoder::make(header_.hunk_bytes);
    if (decoder_ == nullptr) {
      *why = reason_id::out_of_memory;
      return source_outcome::unreadable;
    }
    return source_outcome::opened;
  }

private:
  // A CHD file that does not hold the header, map or metadata its header
  // declares is damaged (cut short, most often), not of a kind that is not read.
  static bool cut_short(reason_id found) {
    return found == reason_id::chd_header_cut_off || found == reason_id::chd_map_outside ||
           found == reason_id::chd_metadata_outside;
  }

  static source_outcome refuse(reason* why, reason_id found) {
    *why = found;
    return source_outcome::not_disc;
  }

  // The decoded hunk, from the cache or decoded into a free pinned entry or
  // the older recent one.
  const uint8_t* decoded(uint32_t h) {
    for (cached& c : cache_.pinned) {
      if (c.hunk == h) return c.bytes.data();
    }
    cached* recent = cache_.recent;
    if (recent[0].hunk == h) return recent[0].bytes.data();
    std::swap(recent[0], recent[1]);
    if (recent[0].hunk == h) return recent[0].bytes.data();
    cached* slot = &recent[0];
    for (cached& c : cache_.pinned) {
      if (c.hunk == UINT32_MAX) {
        slot = &c;
        break;
      }
    }
    slot->hunk = UINT32_MAX;
    if (!decode(h, slot->bytes.data())) return nullptr;
    slot->hunk = h;
    return slot->bytes.data();
  }

  bool decode(uint32_t h, uint8_t* out) {
    // A codec's four letters fit in the name's own room: a read never allocates.
    const chd_hunk& hunk = map_[h];
    const uint32_t tag = header_.compressors[hunk.slot];
    if (hunk.store == chd_store::codec && !chd_codec_known(tag)) {
      char name[5];
      chd_tag_text(tag, name);
      why_ = reason(chd_codec_of_chdman(tag) ? reason_id::chd_hunk_codec_not_built
                                             : reason_id::chd_hunk_codec_unknown,
                    h);
      why_.name = name;
      return false;
    }
    reason_id cause = reason_id::none;
    if (chd_read_hunk(*file_, header_, hunk, *decoder_, block_.data(), out, &cause)) return true;
    why_ = reason(reason_id::chd_hunk_damaged, h).because(cause);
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
  reason why_;
};

}  // namespace

bool chd_read_hunk(image_bytes& file, const chd_header& header, const chd_hunk& hunk,
                   chd_decoder& decoder, uint8_t* block, uint8_t* out, reason_id* why) {
  if (hunk.store == chd_store::zero) {
    std::memset(out, 0, header.hunk_bytes);
    return true;
  }
  if (!file.read(hunk.offset, hunk.store == chd_store::raw ? out : block, hunk.length)) {
    *why = reason_id::cannot_read;
    return false;
  }
  if (hunk.store == chd_store::codec &&
      !decoder.decode(header.compressors[hunk.slot], block, hunk.length, out, why))
    return false;
  if (hunk.has_crc && chd_crc16(out, header.hunk_bytes) != hunk.crc) {
    *why = reason_id::chd_hunk_crc;
    return false;
  }
  return true;
}

source_outcome open_chd(const std::filesystem::path& path, std::unique_ptr<chd_image>* image,
                        reason* why) {
  return open_chd(open_host_image_bytes(path), image, why);
}

source_outcome open_chd(std::unique_ptr<image_bytes> file, std::unique_ptr<chd_image>* image,
                        reason* why) {
  try {
    auto source = std::make_unique<chd_track_bytes>();
    const source_outcome outcome = source->open(std::move(file), why);
    if (outcome == source_outcome::opened) *image = std::move(source);
    return outcome;
  } catch (const std::bad_alloc&) {
    *why = reason_id::out_of_memory;
    return source_outcome::unreadable;
  }
}
