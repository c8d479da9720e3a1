#include "disc/containers/archive_member_bytes.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Bytes read at once past what a read asks for, so that the many small
// reads of a volume's directories do not each decode a little.
constexpr uint64_t kAhead = 1024 * 1024;

// A member no larger than this is read whole at its first read, so that its
// check (a zip member's CRC, known only at its end) has passed before any of
// it is used; a larger one is read only as far as the run reads.
constexpr uint64_t kReadWhole = 64 * 1024 * 1024;

class member_bytes final : public image_bytes {
public:
  member_bytes(std::unique_ptr<archive_reader> reader, const archive_member& member)
      : reader_(std::move(reader)), name_(member.name), declared_(member.size) {}

  uint64_t size() const override { return declared_; }
  bool holds(uint64_t end) override { return fill(end) && end <= held_; }
  bool read(uint64_t position, void* out, size_t length) override {
    if (position > declared_ || length > declared_ - position) return false;
    const uint64_t end = position + length;
    if (!fill(end) || end > held_) return false;
    std::memcpy(out, data_.data() + position, length);
    return true;
  }
  const reason& why() const override { return why_; }
  reason_id ended_by() const override { return why_.id; }

private:
  // Reads forward until end bytes are held (a little more, up to the
  // declared size) or the member ends; false when it cannot be read.
  bool fill(uint64_t end) {
    end = std::min(end, declared_);
    if (end <= held_) return true;
    if (done_) return why_.empty();
    const uint64_t want =
        declared_ <= kReadWhole ? declared_ : std::min(declared_, std::max(end, held_ + kAhead));
    try {
      if (data_.size() < want) {
        // Grows by doubling, so a member read bit by bit is copied a few times only.
        data_.resize(static_cast<size_t>(std::min(declared_, std::max(want, held_ * 2))));
      }
    } catch (const std::bad_alloc&) {
      done_ = true;
      why_ = reason_id::out_of_memory;
      return false;
    }
    size_t got = 0;
    const size_t length = static_cast<size_t>(want - held_);
    if (!reader_->read(data_.data() + held_, length, &got)) {
      done_ = true;
      why_ = reader_->why();
      return false;
    }
    held_ += got;
    if (got < length) {
      // The data ends before its entry says it does.
      done_ = true;
      why_ = reason(reason_id::archive_member_short, name_);
      return false;
    }
    if (held_ == declared_) {
      // One read past the end lets the archive check the member (a zip's
      // CRC is known at the end of its data).
      done_ = true;
      uint8_t past = 0;
      if (!reader_->read(&past, 1, &got)) {
        why_ = reader_->why();
        return false;
      }
    }
    return true;
  }

  std::unique_ptr<archive_reader> reader_;
  std::string name_;
  uint64_t declared_;
  std::vector<uint8_t> data_;
  uint64_t held_ = 0;
  bool done_ = false;
  reason why_;
};

}  // namespace

std::unique_ptr<image_bytes> member_image_bytes(std::unique_ptr<archive_reader> reader,
                                                const archive_member& member) {
  return std::unique_ptr<image_bytes>(new (std::nothrow) member_bytes(std::move(reader), member));
}

std::unique_ptr<archive_reader> reader_at_member(const std::filesystem::path& path, size_t index,
                                                 archive_member* member, reason* why) {
  std::unique_ptr<archive_reader> reader = archive_reader::open(path, why);
  if (reader == nullptr) return nullptr;
  for (size_t i = 0; i <= index; ++i) {
    if (!reader->next(member)) {
      *why = reader->why().empty() ? reason(reason_id::archive_unreadable) : reader->why();
      return nullptr;
    }
  }
  return reader;
}
