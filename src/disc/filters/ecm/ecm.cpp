#include "disc/filters/ecm/ecm.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "common/byte_order.h"
#include "common/fits.h"
#include "disc/sectors/cd_parity.h"

namespace {

constexpr uint64_t kEndMarker = 0xFFFFFFFF;  // count - 1 of the record that ends the stream
constexpr uint64_t kMaxCountLess1 = 0x7FFFFFFF;
constexpr int kMaxHeaderBytes = 5;
constexpr size_t kWindow = 1 << 16;       // bytes of the file read at once by reads
constexpr size_t kIndexWindow = 1 << 20;  // by the index pass, which reads the file through
constexpr uint64_t kRecordsPerMark = 32;  // the index keeps every 32nd record's start
constexpr size_t kSector = 2352;

// The four record types: bytes stored per item, bytes produced per item, and
// how many leading bytes of the product need neither EDC nor ECC.
struct record_type {
  uint32_t stored;
  uint32_t produced;
  uint32_t plain;
};
constexpr record_type kTypes[4] = {
    {1, 1, 1},           // literal bytes
    {2051, 2352, 2064},  // mode 1: address and user data
    {2052, 2336, 2056},  // mode 2 form 1 without sync and header: subheader and user data
    {2328, 2336, 2332},  // mode 2 form 2 likewise: subheader and data
};

struct record {
  uint64_t out = 0;      // where its product begins in the stream
  uint64_t header = 0;   // position of its header in the file
  uint64_t payload = 0;  // position of its stored bytes
  uint64_t count = 0;
  uint8_t type = 0;
  uint64_t produced() const { return count * kTypes[type].produced; }
  uint64_t next() const { return payload + count * kTypes[type].stored; }
};

class ecm_bytes final : public image_bytes {
public:
  explicit ecm_bytes(std::unique_ptr<image_bytes> file) : file_(std::move(file)) {}

  // The checks made on opening: the file's last bytes, the first records,
  // and with verify the whole stream and its checksum. Later records are
  // indexed as reads reach them. False with *why when
  // the file is damaged.
  bool open(bool verify, reason* why);

  // The whole stream's size indexes it to its end; a stream found damaged on
  // the way ends where the damage begins (its reads fail).
  uint64_t size() const override {
    auto* self = const_cast<ecm_bytes*>(this);
    self->index_to(~uint64_t{0});
    return self->frontier_.out;
  }
  bool holds(uint64_t end) override {
    if (end > 0) index_to(end - 1);
    return end <= frontier_.out;
  }
  bool read(uint64_t position, void* out, size_t length) override;
  // Records of type 0 hold their sectors as they were; the others leave the
  // EDC and parity out, made again on reading.
  bool makes_codes(uint64_t position) override { return locate(position) && current_.type != 0; }
  bool read_pieces(uint64_t position, uint32_t stride, uint32_t piece, uint64_t count,
                   uint8_t* out) override {
    for (uint64_t i = 0; i < count; ++i)
      if (!read(position + i * stride, out + i * stride, piece)) return false;
    return true;
  }
  const reason& why() const override { return why_; }
  reason_id ended_by() const override { return damage_; }

private:
  struct mark {
    uint64_t out;
    uint64_t header;
  };

  // count bytes of the file from position, through the window; nullptr past its end.
  const uint8_t* bytes_at(uint64_t position, size_t count);
  // The record whose header is at *r's header, its product starting at r->out.
  bool parse(record* r);
  // One record more in the index; false at the end of the stream or at damage.
  bool index_one();
  // The index carried on until it covers stream byte position, or as far as
  // the stream goes.
  void index_to(uint64_t position);
  // The record that holds stream byte position.
  bool locate(uint64_t position);

  // Item item of the current record rebuilt into sector_ (whole when full).
  bool rebuild(uint64_t item, bool full);

  std::unique_ptr<image_bytes> file_;
  std::vector<mark> marks_;
  record frontier_;                     // the next record to index; its out is the indexed size
  uint64_t indexed_ = 0;                // records indexed
  bool ended_ = false;                  // the end marker was reached
  reason_id damage_ = reason_id::none;  // what stopped the index before the end
  bool verify_ = false;
  uint32_t edc_ = 0;  // checksum of the stream so far, when verifying
  record current_;
  bool have_current_ = false;
  std::vector<uint8_t> window_;
  uint64_t window_at_ = 0;
  uint8_t sector_[kSector] = {};
  uint64_t sector_item_ = ~uint64_t{0};  // item of current_ in sector_
  uint64_t sector_record_ = ~uint64_t{0};
  bool sector_full_ = false;
  bool cut_ = false;  // a header ran past the end of the file
  reason why_;
  size_t window_size_ = kWindow;
};

const uint8_t* ecm_bytes::bytes_at(uint64_t position, size_t count) {
  if (!fits(position, count, file_->size())) return nullptr;
  if (position >= window_at_ && position - window_at_ + count <= window_.size())
    return window_.data() + (position - window_at_);
  const size_t length = static_cast<size_t>(
      std::min<uint64_t>(std::max(count, window_size_), file_->size() - position));
  window_.resize(length);
  window_at_ = position;
  if (!file_->read(position, window_.data(), length)) {
    window_.clear();
    return nullptr;
  }
  return window_.data();
}

bool ecm_bytes::parse(record* r) {
  const uint64_t left = file_->size() - std::min(r->header, file_->size());
  const size_t available = static_cast<size_t>(std::min<uint64_t>(kMaxHeaderBytes, left));
  const uint8_t* b = available > 0 ? bytes_at(r->header, available) : nullptr;
  if (b == nullptr) {
    cut_ = available == 0;
    return false;
  }
  r->type = b[0] & 3;
  uint64_t value = b[0] >> 2 & 0x1F;
  size_t n = 1;
  for (int shift = 5; (b[n - 1] & 0x80) != 0; shift += 7, ++n) {
    if (n == available) {
      // A header runs past the end of the file, or past five bytes.
      cut_ = available < kMaxHeaderBytes;
      return false;
    }
    value |= uint64_t{b[n] & 0x7Fu} << shift;
  }
  r->payload = r->header + n;
  r->count = value == kEndMarker ? 0 : value + 1;
  return value == kEndMarker || value < kMaxCountLess1;
}

bool ecm_bytes::index_one() {
  if (ended_ || damage_ != reason_id::none) return false;
  const auto fail = [this](reason_id found) {
    damage_ = found;
    return false;
  };
  record r = frontier_;
  if (!parse(&r)) return fail(cut_ ? reason_id::ecm_cut_short : reason_id::ecm_damaged);
  if (r.count == 0) {  // the end marker, then the checksum
    if (r.payload + 4 > file_->size()) return fail(reason_id::ecm_cut_short);
    if (r.payload + 4 < file_->size()) return fail(reason_id::ecm_bytes_after_end);
    const uint8_t* stored = bytes_at(r.payload, 4);
    if (stored == nullptr) return fail(reason_id::ecm_unreadable);
    if (verify_ && le32(stored) != edc_) return fail(reason_id::ecm_checksum);
    ended_ = true;
    return false;
  }
  if (r.next() > file_->size()) return fail(reason_id::ecm_cut_short);
  if (indexed_ % kRecordsPerMark == 0) {
    // Reads grow the index too: no exception may leave them.
    try {
      marks_.push_back({r.out, r.header});
    } catch (const std::bad_alloc&) {
      return fail(reason_id::out_of_memory);
    }
  }
  if (verify_) {
    current_ = r;
    have_current_ = true;
    if (r.type == 0) {
      for (uint64_t done = 0; done < r.count;) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(kWindow, r.count - done));
        const uint8_t* p = bytes_at(r.payload + done, piece);
        if (p == nullptr) return fail(reason_id::ecm_unreadable);
        edc_ = cd_edc(edc_, p, piece);
        done += piece;
      }
    } else {
      const uint32_t skip = r.type == 1 ? 0 : 16;
      for (uint64_t item = 0; item < r.count; ++item) {
        if (!rebuild(item, true)) return fail(reason_id::ecm_unreadable);
        edc_ = cd_edc(edc_, sector_ + skip, kSector - skip);
      }
    }
  }
  ++indexed_;
  frontier_.out = r.out + r.produced();
  frontier_.header = r.next();
  return true;
}

void ecm_bytes::index_to(uint64_t position) {
  // The index reads the file through in large windows.
  window_size_ = kIndexWindow;
  while (position >= frontier_.out && index_one()) {
  }
  window_size_ = kWindow;
}

bool ecm_bytes::open(bool verify, reason* why) {
  // Reads never need more than the index's window: no allocation after this.
  window_.reserve(kIndexWindow);
  frontier_.header = sizeof kEcmMagic;
  // The end marker and checksum close the file. A file that does not end so
  // (cut short, or with bytes after its end) is indexed whole at once to
  // name its damage; any other is indexed as far as its first records.
  static constexpr uint8_t kEnd[kMaxHeaderBytes] = {0xFC, 0xFF, 0xFF, 0xFF, 0x3F};
  const uint64_t size = file_->size();
  uint8_t tail[kMaxHeaderBytes + 4] = {};
  const bool closed = size >= sizeof kEcmMagic + sizeof tail &&
                      file_->read(size - sizeof tail, tail, sizeof tail) &&
                      std::memcmp(tail, kEnd, sizeof kEnd) == 0;
  verify_ = verify;
  index_to(verify || !closed ? ~uint64_t{0} : kRecordsPerMark * kSector);
  have_current_ = false;
  if (damage_ != reason_id::none) {
    *why = damage_;
    return false;
  }
  verify_ = false;
  return true;
}

bool ecm_bytes::locate(uint64_t position) {
  if (position >= frontier_.out) index_to(position);
  if (position >= frontier_.out) return false;
  if (have_current_ && position >= current_.out && position - current_.out < current_.produced())
    return true;
  const auto after = std::upper_bound(marks_.begin(), marks_.end(), position,
                                      [](uint64_t p, const mark& m) { return p < m.out; });
  if (after == marks_.begin()) return false;
  const mark& from = *(after - 1);
  record r;
  // Forward from the current record when it lies between that mark and the
  // position (reads mostly run forward), else from the mark.
  if (have_current_ && current_.out >= from.out && position >= current_.out) {
    r.header = current_.next();
    r.out = current_.out + current_.produced();
  } else {
    r.header = from.header;
    r.out = from.out;
  }
  // The next mark lies past the position: at most a mark's worth of records.
  for (uint64_t n = 0; n <= kRecordsPerMark; ++n) {
    if (r.header >= frontier_.header || !parse(&r) || r.count == 0) return false;
    if (position - r.out < r.produced()) {
      current_ = r;
      have_current_ = true;
      return true;
    }
    r.out += r.produced();
    r.header = r.next();
  }
  return false;
}

bool ecm_bytes::rebuild(uint64_t item, bool full) {
  if (sector_record_ == current_.header && sector_item_ == item && (sector_full_ || !full))
    return true;
  const record_type& t = kTypes[current_.type];
  const uint8_t* stored = bytes_at(current_.payload + item * t.stored, t.stored);
  if (stored == nullptr) return false;
  std::memcpy(sector_, kCdSync, sizeof kCdSync);
  if (current_.type == 1) {
    std::memcpy(sector_ + 12, stored, 3);
    sector_[15] = 1;
    std::memcpy(sector_ + 16, stored + 3, 2048);
  } else {
    std::memset(sector_ + 12, 0, 3);
    sector_[15] = 2;
    std::memcpy(sector_ + 16, stored, 4);
    std::memcpy(sector_ + 20, stored, 4);
    std::memcpy(sector_ + 24, stored + 4, t.stored - 4);
  }
  // The record's type says the sector's form, whatever its subheader says.
  static constexpr cd_sector_form kForms[4] = {cd_sector_form::mode1, cd_sector_form::mode1,
                                               cd_sector_form::mode2_form1,
                                               cd_sector_form::mode2_form2};
  if (full) cd_rebuild_sector(sector_, kForms[current_.type]);
  sector_record_ = current_.header;
  sector_item_ = item;
  sector_full_ = full;
  return true;
}

bool ecm_bytes::read(uint64_t position, void* out, size_t length) {
  const uint64_t end = position + length;
  if (end < position || !holds(end)) {
    // Damage found by the index where the stream was to go on.
    why_ = damage_ != reason_id::none && end >= position ? damage_ : reason_id::image_cut_off;
    return false;
  }
  auto* dest = static_cast<uint8_t*>(out);
  const auto fail = [this] {
    // The file changed since it was indexed, or cannot be read.
    why_ = !file_->why().empty() ? file_->why() : reason(reason_id::ecm_damaged);
    return false;
  };
  while (length > 0) {
    if (!locate(position)) return fail();
    const uint64_t within = position - current_.out;
    size_t piece;
    if (current_.type == 0) {
      piece = static_cast<size_t>(std::min<uint64_t>(length, current_.count - within));
      if (!file_->read(current_.payload + within, dest, piece)) return fail();
    } else {
      const record_type& t = kTypes[current_.type];
      const uint64_t item = within / t.produced;
      const uint32_t offset = static_cast<uint32_t>(within % t.produced);
      piece = std::min<size_t>(length, t.produced - offset);
      if (!rebuild(item, offset + piece > t.plain)) return fail();
      std::memcpy(dest, sector_ + (kSector - t.produced) + offset, piece);
    }
    dest += piece;
    length -= piece;
    position += piece;
  }
  return true;
}

}  // namespace

std::unique_ptr<image_bytes> open_ecm(std::unique_ptr<image_bytes> file, bool verify, reason* why) {
  std::unique_ptr<ecm_bytes> stream(new (std::nothrow) ecm_bytes(std::move(file)));
  if (stream == nullptr) {
    *why = reason_id::out_of_memory;
    return nullptr;
  }
  try {
    if (!stream->open(verify, why)) return nullptr;
  } catch (const std::bad_alloc&) {
    *why = reason_id::out_of_memory;
    return nullptr;
  }
  return stream;
}
