/*
 * Hands out a track's bytes in order from image bytes, either as spans laid back to back or as the
 * leading part of evenly spaced sectors. Both feeds keep their own place, so each next() goes on
 * where the last one stopped, across span or sector borders. A read that fails passes through
 * failed(), which fills in the reason. The image bytes are borrowed and must outlive the feed.
 */
#include <algorithm>
#include <cstring>

#include "verify/track_feed.h"

namespace {

class spans_feed final : public track_feed {
public:
  explicit spans_feed(std::vector<byte_span> spans) : spans_(std::move(spans)) {
    for (const byte_span& s : spans_) size_ += s.length;
  }
  uint64_t size() const override { return size_; }
  bool reads_anywhere() const override { return true; }
  bool next(uint8_t* out, size_t length, reason* why) override {
    while (length > 0 && at_ < spans_.size()) {
      const byte_span& s = spans_[at_];
      // Stops at the span's end: 100 bytes wanted with 30 left in this span take 30 here, and the
      // loop goes on with 70.
      const size_t piece = static_cast<size_t>(std::min<uint64_t>(length, s.length - within_));
      if (!s.bytes->read(s.start + within_, out, piece)) return failed(*s.bytes, why);
      out += piece;
      length -= piece;
      within_ += piece;
      if (within_ == s.length) {
        ++at_;
        within_ = 0;
      }
    }
    return length == 0;
  }

private:
  std::vector<byte_span> spans_;
  uint64_t size_ = 0;
  size_t at_ = 0;
  uint64_t within_ = 0;
};

class strided_feed final : public track_feed {
public:
  strided_feed(image_bytes& bytes, uint64_t start, uint32_t stride, uint32_t keep, uint64_t count)
      : bytes_(bytes), start_(start), stride_(stride), keep_(keep), count_(count) {}
  uint64_t size() const override { return count_ * keep_; }
  bool reads_anywhere() const override { return true; }
  bool next(uint8_t* out, size_t length, reason* why) override {
    while (length > 0) {
      const uint64_t sector = at_ / keep_;
      const uint32_t within = static_cast<uint32_t>(at_ % keep_);
      // Rounds up to the sectors touched: with keep 2352, within 100 and 2352 bytes asked, (100 +
      // 2352 + 2351) / 2352 is 2.
      const uint64_t wanted = (within + length + keep_ - 1) / keep_;
      const uint64_t sectors = std::min<uint64_t>({wanted, count_ - sector, kRun});
      if (sectors == 0) return false;
      if (!bytes_.read_pieces(start_ + sector * stride_, stride_, keep_, sectors, run_))
        return failed(bytes_, why);
      for (uint64_t i = 0; i < sectors && length > 0; ++i) {
        // Only the first sector of a run can start part-way in.
        const uint32_t from = i == 0 ? within : 0;
        const size_t piece = std::min<size_t>(length, keep_ - from);
        std::memcpy(out, run_ + i * stride_ + from, piece);
        out += piece;
        length -= piece;
        at_ += piece;
      }
    }
    return true;
  }

private:
  static constexpr uint64_t kRun = 64;
  image_bytes& bytes_;
  uint64_t start_;
  uint32_t stride_, keep_;
  uint64_t count_;
  uint64_t at_ = 0;  // bytes of the track read
  uint8_t run_[kRun * 2448];
};

}  // namespace

bool failed(image_bytes& bytes, reason* why) {
  *why = bytes.why().empty() ? reason(reason_id::cannot_read) : bytes.why();
  return false;
}

std::unique_ptr<track_feed> span_feed(std::vector<byte_span> spans) {
  return std::make_unique<spans_feed>(std::move(spans));
}

std::unique_ptr<track_feed> sector_feed(image_bytes& bytes, uint64_t start, uint32_t stride,
                                        uint32_t keep, uint64_t count) {
  // The run buffer holds 64 sectors of 2448 bytes, so a wider stride would overrun it.
  if (stride > 2448 || keep > stride) return nullptr;
  return std::make_unique<strided_feed>(bytes, start, stride, keep, count);
}
