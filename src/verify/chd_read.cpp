// A CHD read whole: its hunks decoded on the crew in order, a fixed number in
// flight, each track's frames taken from them as raw sectors without their
// subcode, and the CHD's own checks (each hunk's CRC, its SHA-1s) made on the
// way.
#include <algorithm>
#include <cstring>

#include "common/byte_order.h"
#include "verify/source_tracks.h"
#include "verify/stream_hasher.h"

#ifdef TESK_CHD
#include "disc/filters/chd/chd_codecs.h"
#include "disc/filters/chd/chd_header.h"
#include "disc/filters/chd/chd_image.h"
#include "disc/filters/chd/chd_map.h"
#include "disc/filters/chd/chd_tracks.h"
#include "disc/sectors/cd_parity.h"
#endif

#ifdef TESK_CHD
namespace {

constexpr size_t kRawSha1Field = 64;
constexpr size_t kSha1Field = 84;
constexpr uint8_t kMetadataChecksummed = 0x01;
constexpr unsigned kMaxInFlight = 64;

// Hunks' stored bytes, read ahead by the thread that hands the hunks over,
// for a worker to decode as if from the file: each hunk's block at its own
// offset.
class stored_blocks final : public image_bytes {
public:
  struct block {
    uint64_t at = 0;
    uint32_t length = 0;
    size_t place = 0;  // in bytes
  };
  std::vector<block> blocks;
  std::vector<uint8_t> bytes;
  size_t current = 0;  // the block that reads are of

  uint64_t size() const override { return UINT64_MAX; }
  bool read(uint64_t position, void* out, size_t length) override {
    const block& b = blocks[current];
    if (position != b.at || length > b.length) return false;
    std::memcpy(out, bytes.data() + b.place, length);
    return true;
  }
  const reason& why() const override { return why_; }

private:
  reason why_;
};

// The decoded hunks of a CHD in order, decoded a batch of them to a task, a
// fixed number of batches in flight.
class hunk_stream {
public:
  hunk_stream(image_bytes& file, const chd_header& header, std::vector<chd_hunk> map,
              work_crew& crew, source_digests* out)
      : file_(file), header_(header), map_(std::move(map)), crew_(crew), out_(out) {}
  ~hunk_stream() {
    for (batch& b : batches_)
      if (b.handed) crew_.wait(&b.task);
  }

  bool start() {
    const size_t count = std::min<size_t>(kMaxInFlight, 2 * (size_t{crew_.workers()} + 1));
    batches_.resize(std::max<size_t>(count, 2));
    for (batch& b : batches_) {
      b.owner = this;
      b.stored.blocks.resize(kBatch);
      b.stored.bytes.resize(size_t{kBatch} * header_.hunk_bytes);
      b.block.resize(header_.hunk_bytes);
      b.out.resize(size_t{kBatch} * header_.hunk_bytes);
      b.failures.resize(kBatch);
      b.decoder = chd_decoder::make(header_.hunk_bytes);
      if (b.decoder == nullptr) return false;
    }
    return true;
  }

  // The decoded hunk h, h never less than the one asked before; nullptr with
  // *why set when it cannot be decoded. Every hunk passed over is hashed on
  // the way for the CHD's SHA-1 of its data.
  const uint8_t* hunk(uint32_t h, reason* why) {
    while (taken_ < h || !have_) {
      if (have_) retire();
      batch& b = batch_of(taken_);
      if (taken_ % kBatch == 0) {
        fill();
        if (b.handed) crew_.wait(&b.task);
        b.handed = false;
      }
      have_ = true;
      reason_id& failure = b.failures[taken_ % kBatch];
      if (failure != reason_id::none) {
        const reason damage = reason(reason_id::chd_hunk_damaged, taken_).because(failure);
        // A hunk that decodes but fails its CRC is read as it decoded.
        if (failure != reason_id::chd_hunk_crc) {
          *why = damage;
          return nullptr;
        }
        out_->carried_failures.push_back(damage);
        failure = reason_id::none;
      }
    }
    return batch_of(taken_).out.data() + size_t{taken_ % kBatch} * header_.hunk_bytes;
  }

  // Decodes the hunks left and compares the SHA-1s the header records with
  // the data's and the metadata's.
  bool finish(reason* why) {
    if (header_.hunk_count != 0 && hunk(header_.hunk_count - 1, why) == nullptr) return false;
    retire();
    uint8_t head[kChdHeaderSize];
    if (!file_.read(0, head, sizeof head)) return failed(file_, why);
    std::array<uint8_t, 20> raw = raw_sha1_.finish();
    const auto recorded = [&head](size_t at) {
      std::array<uint8_t, 20> value;
      std::memcpy(value.data(), head + at, value.size());
      return value;
    };
    const std::array<uint8_t, 20> none{};
    if (recorded(kRawSha1Field) != none && recorded(kRawSha1Field) != raw)
      out_->carried_failures.emplace_back(reason_id::chd_raw_sha1_differs);
    if (recorded(kSha1Field) == none) return true;
    std::array<uint8_t, 20> overall;
    if (!overall_sha1(raw, &overall, why)) return false;
    if (recorded(kSha1Field) != overall)
      out_->carried_failures.emplace_back(reason_id::chd_sha1_differs);
    return true;
  }

private:
  static constexpr uint32_t kBatch = 8;  // hunks decoded by one task

  struct batch {
    hunk_stream* owner = nullptr;
    uint32_t first = 0;  // its hunks: from first, count of them
    uint32_t count = 0;
    stored_blocks stored;
    std::vector<uint8_t> block, out;
    std::vector<reason_id> failures;
    std::unique_ptr<chd_decoder> decoder;
    crew_task task;
    bool handed = false;
  };

  batch& batch_of(uint32_t h) { return batches_[h / kBatch % batches_.size()]; }

  static void decode(void* context) {
    batch& b = *static_cast<batch*>(context);
    const hunk_stream& owner = *b.owner;
    for (uint32_t i = 0; i < b.count; ++i) {
      if (b.failures[i] != reason_id::none) continue;
      b.stored.current = i;
      reason_id why = reason_id::none;
      if (!chd_read_hunk(b.stored, owner.header_, owner.map_[b.first + i], *b.decoder,
                         b.block.data(), b.out.data() + size_t{i} * owner.header_.hunk_bytes, &why))
        b.failures[i] = why == reason_id::none ? reason_id::cannot_read : why;
    }
  }

  // Hands over batches up to the ring's room: their stored bytes read here.
  void fill() {
    const uint64_t ahead = uint64_t{taken_ / kBatch + batches_.size()} * kBatch;
    while (handed_ < header_.hunk_count && handed_ < ahead) {
      batch& b = batch_of(handed_);
      b.first = handed_;
      b.count = std::min(kBatch, header_.hunk_count - handed_);
      size_t place = 0;
      for (uint32_t i = 0; i < b.count; ++i) {
        const chd_hunk& hunk = map_[b.first + i];
        const uint32_t length = std::min(hunk.length, header_.hunk_bytes);
        b.stored.blocks[i] = {hunk.offset, length, place};
        b.failures[i] = reason_id::none;
        if (hunk.store != chd_store::zero &&
            !file_.read(hunk.offset, b.stored.bytes.data() + place, length))
          b.failures[i] = reason_id::cannot_read;
        place += length;
      }
      handed_ += b.count;
      b.task = crew_task{decode, &b};
      crew_.hand(&b.task);
      b.handed = true;
    }
  }

  // The hunk in hand done with: hashed.
  void retire() {
    if (!have_) return;
    const uint64_t begin = uint64_t{taken_} * header_.hunk_bytes;
    if (begin < header_.logical_bytes)
      raw_sha1_.add(batch_of(taken_).out.data() + size_t{taken_ % kBatch} * header_.hunk_bytes,
                    static_cast<size_t>(
                        std::min<uint64_t>(header_.hunk_bytes, header_.logical_bytes - begin)));
    ++taken_;
    have_ = false;
  }

  // The SHA-1 of the data's SHA-1 and of each checksummed metadata entry's
  // tag and SHA-1, those sorted.
  bool overall_sha1(const std::array<uint8_t, 20>& raw, std::array<uint8_t, 20>* overall,
                    reason* why) {
    std::vector<std::array<uint8_t, 24>> entries;
    std::vector<uint8_t> data;
    for (uint64_t at = header_.meta_offset; at != 0;) {
      chd_metadata_entry entry;
      if (!chd_metadata_at(file_, at, &entry, why) || entries.size() > 1000) return false;
      if ((entry.flags & kMetadataChecksummed) != 0) {
        data.resize(entry.length);
        if (!file_.read(entry.data, data.data(), data.size())) return failed(file_, why);
        sha1_hasher hash;
        hash.add(data.data(), data.size());
        const std::array<uint8_t, 20> digest = hash.finish();
        std::array<uint8_t, 24> item;
        put_be32(item.data(), entry.tag);
        std::copy(digest.begin(), digest.end(), item.begin() + 4);
        entries.push_back(item);
      }
      at = entry.next;
    }
    std::sort(entries.begin(), entries.end());
    sha1_hasher hash;
    hash.add(raw.data(), raw.size());
    for (const auto& item : entries) hash.add(item.data(), item.size());
    *overall = hash.finish();
    return true;
  }

  image_bytes& file_;
  const chd_header& header_;
  std::vector<chd_hunk> map_;
  work_crew& crew_;
  source_digests* out_;
  std::vector<batch> batches_;
  uint32_t handed_ = 0;  // hunks handed over
  uint32_t taken_ = 0;   // the hunk in hand when have_, else the next to take
  bool have_ = false;
  sha1_hasher raw_sha1_;
};

// Whether a track's frames hold sectors without their sync and header that
// are rebuilt whole: mode 1's user data alone, mode 2's subheader and data.
// Mode 2 form 1 data alone lacks its subheader and stays as it is stored.
bool rebuilt(const chd_listed_track& t) {
  return !t.audio && ((t.mode == 1 && t.place.stored == 2048) || t.place.stored == 2336);
}

// A number of 0 to 99 in binary-coded decimal.
uint8_t bcd(uint64_t n) { return static_cast<uint8_t>(n / 10 << 4 | n % 10); }

// One track's frames as raw sectors: the subcode left out, audio samples
// turned little-endian as a track file stores them, sectors stored without
// their sync and header rebuilt at their place on the disc.
class chd_track_feed final : public track_feed {
public:
  chd_track_feed(hunk_stream& hunks, const chd_listed_track& track, uint32_t frames_per_hunk)
      : hunks_(hunks),
        track_(track),
        per_hunk_(frames_per_hunk),
        size_(rebuilt(track) ? kChdFrameData : track.place.stored) {}
  uint64_t size() const override { return track_.place.frames * size_; }
  bool next(uint8_t* out, size_t length, reason* why) override {
    while (length > 0) {
      const uint64_t index = at_ / size_;
      const uint64_t frame = track_.place.first_frame + index;
      const uint32_t within = static_cast<uint32_t>(at_ % size_);
      const uint8_t* hunk = hunks_.hunk(static_cast<uint32_t>(frame / per_hunk_), why);
      if (hunk == nullptr) return false;
      const uint8_t* sector = hunk + (frame % per_hunk_) * kChdFrame;
      if (rebuilt(track_)) sector = rebuild(sector, track_.lba + index);
      const size_t piece = std::min<size_t>(length, size_ - within);
      if (track_.audio) {
        for (size_t i = 0; i < piece; ++i) out[i] = sector[(within + i) ^ 1];
      } else {
        std::memcpy(out, sector + within, piece);
      }
      out += piece;
      length -= piece;
      at_ += piece;
    }
    return true;
  }

private:
  // The raw sector of the stored one at the disc's sector lba.
  const uint8_t* rebuild(const uint8_t* stored, uint64_t lba) {
    const uint64_t address = lba + 150;  // the header's minutes, seconds and frames
    std::memset(raw_, 0, sizeof raw_);
    raw_[12] = bcd(address / 4500);
    raw_[13] = bcd(address / 75 % 60);
    raw_[14] = bcd(address % 75);
    raw_[15] = static_cast<uint8_t>(track_.mode);
    std::memcpy(raw_ + 16, stored, track_.place.stored);
    // Mode 2 sectors are of the form both copies of their subheader say.
    cd_sector_form form = cd_sector_form::mode1;
    if (track_.mode == 2)
      form = (raw_[18] & raw_[22] & 0x20) != 0 ? cd_sector_form::mode2_form2
                                               : cd_sector_form::mode2_form1;
    cd_rebuild_sector(raw_, form);
    return raw_;
  }

  hunk_stream& hunks_;
  chd_listed_track track_;
  uint32_t per_hunk_;
  uint32_t size_;  // bytes of each sector as the track file holds it
  uint64_t at_ = 0;
  uint8_t raw_[kChdFrameData];
};

}  // namespace

source_outcome digest_chd(std::unique_ptr<image_bytes> file, track_run& run) {
  source_digests* out = run.out;
  const auto refuse = [out](source_outcome outcome, reason why) {
    out->outcome = outcome;
    out->why = std::move(why);
    return outcome;
  };
  chd_header header;
  reason why;
  std::vector<chd_listed_track> listed;
  if (!chd_read_header(*file, &header, &why) || !chd_list_tracks(*file, header, &listed, &why))
    return refuse(
        why.id == reason_id::chd_header_cut_off || why.id == reason_id::chd_metadata_outside
            ? source_outcome::unreadable
            : source_outcome::not_disc,
        why);
  std::vector<chd_hunk> map;
  if (!chd_read_map(*file, header, &map, &why))
    return refuse(why.id == reason_id::chd_needs_parent ? source_outcome::not_disc
                                                        : source_outcome::unreadable,
                  why);
  hunk_stream hunks(*file, header, std::move(map), run.crew, out);
  if (!hunks.start()) return refuse(source_outcome::unreadable, reason_id::out_of_memory);
  const uint32_t per_hunk = header.hunk_bytes / kChdFrame;
  std::vector<planned_track> plan;
  for (const chd_listed_track& t : listed) {
    planned_track p;
    p.track.number = t.number;
    p.track.audio = t.audio;
    p.track.sector_size = rebuilt(t) ? kChdFrameData : t.place.stored;
    p.track.mode = p.track.sector_size == kChdFrameData && !t.audio ? t.mode : 0;
    p.feed = std::make_unique<chd_track_feed>(hunks, t, per_hunk);
    plan.push_back(std::move(p));
  }
  if (digest_plan(plan, run) != source_outcome::opened) return out->outcome;
  if (!hunks.finish(&why)) return refuse(source_outcome::unreadable, why);
  return out->outcome;
}

#else

source_outcome digest_chd(std::unique_ptr<image_bytes> file, track_run& run) {
  (void)file;
  run.out->outcome = source_outcome::not_disc;
  run.out->why = reason_id::chd_not_built_in;
  return run.out->outcome;
}

#endif
