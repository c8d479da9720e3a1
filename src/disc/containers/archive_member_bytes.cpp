#include "disc/containers/archive_member_bytes.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

#include "common/run_context.h"

namespace fs = std::filesystem;

namespace {

// Bytes decoded at once.
constexpr size_t kBlock = 256 * 1024;

// Bytes held past what a read asks for, so that the many small reads of a
// volume's directories do not each decode a little.
constexpr uint64_t kAhead = 1024 * 1024;

// The last bytes decoded, held whatever was asked for, so that a lookup that
// checks a file's end is followed by its reads without decoding again.
constexpr uint64_t kWindow = 8 * 1024 * 1024;

// Bytes that reads not told ahead may keep held for good (the volume and its
// directories); past that, only the window holds what they read.
constexpr uint64_t kReadsKept = 16 * 1024 * 1024;

// Bytes the runs told ahead may hold; runs past that are read when asked for.
constexpr uint64_t kGathered = 32 * 1024 * 1024;

// A member read forward for longer than this shows how far it is.
constexpr auto kQuietRead = std::chrono::seconds(1);
constexpr auto kProgressStep = std::chrono::milliseconds(200);

// Bytes of the member held from start, filled while decoding up to end.
struct held_run {
  uint64_t start = 0;
  uint64_t end = 0;
  std::vector<uint8_t> data;
  uint64_t filled() const { return start + data.size(); }
};

struct window_block {
  uint64_t start = 0;
  std::vector<uint8_t> data;
};

class member_bytes final : public image_bytes {
public:
  member_bytes(fs::path path, size_t index, std::unique_ptr<archive_reader> reader,
               const archive_member& member, uint64_t read_whole)
      : path_(std::move(path)),
        index_(index),
        reader_(std::move(reader)),
        name_(member.name),
        declared_(member.size),
        read_whole_(read_whole) {}

  uint64_t size() const override { return declared_; }

  bool holds(uint64_t end) override {
    if (end > declared_) return false;
    if (!ready()) return false;
    if (end <= reached_) return true;
    return advance(end) && end <= reached_;
  }

  bool read(uint64_t position, void* out, size_t length) override {
    if (position > declared_ || length > declared_ - position) return false;
    if (!ready()) return false;
    if (length == 0 || copy_held(position, out, length)) return true;
    if (position < window_start() && !restart()) return false;
    const uint64_t end = position + length;
    if (kept_by_reads_ < kReadsKept) {
      const uint64_t keep = std::min(declared_, std::max(end, position + kAhead));
      if (!hold(position, keep)) return false;
      kept_by_reads_ += keep - position;
    }
    return advance(end) && copy_held(position, out, length);
  }

  bool gather(std::vector<byte_run> runs) override {
    if (!ready()) return false;
    if (whole()) return true;
    std::sort(runs.begin(), runs.end(),
              [](const byte_run& a, const byte_run& b) { return a.start < b.start; });
    std::vector<byte_run> merged;
    uint64_t total = 0;
    for (byte_run run : runs) {
      run.end = std::min(run.end, declared_);
      if (run.start >= run.end) continue;
      if (!merged.empty() && run.start <= merged.back().end) {
        total += std::max(run.end, merged.back().end) - merged.back().end;
        merged.back().end = std::max(run.end, merged.back().end);
      } else {
        total += run.end - run.start;
        merged.push_back(run);
      }
      if (total > kGathered) break;
    }
    bool behind = false;
    for (const byte_run& run : merged) {
      if (held_whole(run.start, run.end)) continue;
      if (run.start < window_start()) behind = true;
      if (!hold(run.start, run.end)) return false;
    }
    if (behind && !restart()) return false;
    // On to the member's end, so that its check (a zip member's CRC, known
    // only there) has passed before any of it is used.
    return advance(declared_);
  }

  bool end_is_far() const override { return !whole(); }
  const reason& why() const override { return why_; }
  reason_id ended_by() const override { return why_.id; }

private:
  bool whole() const { return declared_ <= read_whole_; }

  // False once the member has failed. A member small enough is read whole,
  // and checked, at its first use.
  bool ready() {
    if (!why_.empty()) return false;
    if (!whole() || reached_ == declared_) return true;
    return hold(0, declared_) && advance(declared_);
  }

  // Keeps the bytes from start to end as decoding passes them.
  bool hold(uint64_t start, uint64_t end) {
    try {
      held_run run;
      run.start = start;
      run.end = end;
      run.data.reserve(static_cast<size_t>(std::min<uint64_t>(end - start, 4 * kAhead)));
      // What the window holds of it already.
      if (start >= window_start() && start < cursor_) {
        run.data.resize(static_cast<size_t>(std::min(end, cursor_) - start));
        copy_held(start, run.data.data(), run.data.size());
      }
      held_.push_back(std::move(run));
      return true;
    } catch (const std::bad_alloc&) {
      return fail(reason_id::out_of_memory);
    }
  }

  bool held_whole(uint64_t start, uint64_t end) const {
    for (const held_run& run : held_) {
      if (run.start <= start && end <= run.filled()) return true;
    }
    return false;
  }

  uint64_t window_start() const { return window_.empty() ? cursor_ : window_.front().start; }

  bool copy_held(uint64_t position, void* out, size_t length) {
    const uint64_t end = position + length;
    for (const held_run& run : held_) {
      if (run.start <= position && end <= run.filled()) {
        std::memcpy(out, run.data.data() + (position - run.start), length);
        return true;
      }
    }
    if (position < window_start() || end > cursor_) return false;
    auto* to = static_cast<uint8_t*>(out);
    for (const window_block& block : window_) {
      const uint64_t block_end = block.start + block.data.size();
      if (block_end <= position || block.start >= end) continue;
      const uint64_t from = std::max(position, block.start);
      const uint64_t upto = std::min(end, block_end);
      std::memcpy(to + (from - position), block.data.data() + (from - block.start),
                  static_cast<size_t>(upto - from));
    }
    return true;
  }

  // Decodes the member again from its start: a read behind what is held.
  bool restart() {
    reason found;
    archive_member member;
    reader_ = reader_at_member(path_, index_, &member, &found);
    if (reader_ == nullptr) return fail(std::move(found));
    if (member.name != name_) return fail(reason(reason_id::archive_no_such_disc, name_));
    cursor_ = 0;
    window_.clear();
    pass_began_ = {};
    return true;
  }

  // Decodes forward until end bytes are decoded or the member ends, filling
  // the runs held on the way; false when it cannot be read.
  bool advance(uint64_t end) {
    end = std::min(end, declared_);
    if (pass_began_ == std::chrono::steady_clock::time_point{})
      pass_began_ = std::chrono::steady_clock::now();
    while (cursor_ < end) {
      window_block block;
      try {
        if (window_bytes() + kBlock > kWindow && !window_.empty()) {
          block = std::move(window_.front());
          window_.pop_front();
        }
        block.data.resize(static_cast<size_t>(std::min<uint64_t>(kBlock, declared_ - cursor_)));
      } catch (const std::bad_alloc&) {
        return fail(reason_id::out_of_memory);
      }
      size_t got = 0;
      if (!reader_->read(block.data.data(), block.data.size(), &got)) return fail(reader_->why());
      // The data ends before its entry says it does.
      if (got < block.data.size()) return fail(reason(reason_id::archive_member_short, name_));
      block.start = cursor_;
      if (!fill(block)) return false;
      cursor_ += got;
      reached_ = std::max(reached_, cursor_);
      try {
        window_.push_back(std::move(block));
      } catch (const std::bad_alloc&) {
        return fail(reason_id::out_of_memory);
      }
      show_progress();
      if (cursor_ == declared_) {
        end_progress();
        // One read past the end lets the archive check the member (a zip's
        // CRC is known at the end of its data).
        uint8_t past = 0;
        if (!reader_->read(&past, 1, &got)) return fail(reader_->why());
      }
    }
    return true;
  }

  bool fill(const window_block& block) {
    const uint64_t block_end = block.start + block.data.size();
    try {
      for (held_run& run : held_) {
        const uint64_t from = run.filled();
        if (from >= run.end || from < block.start || from >= block_end) continue;
        const uint64_t upto = std::min(run.end, block_end);
        const uint8_t* begin = block.data.data() + (from - block.start);
        run.data.insert(run.data.end(), begin, begin + (upto - from));
      }
    } catch (const std::bad_alloc&) {
      return fail(reason_id::out_of_memory);
    }
    return true;
  }

  uint64_t window_bytes() const {
    uint64_t n = 0;
    for (const window_block& block : window_) n += block.data.size();
    return n;
  }

  // How far the member is read, on the progress line, once a pass has
  // taken longer than a second.
  void show_progress() {
    output_aside* line = run_state().aside;
    if (line == nullptr) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - pass_began_ < kQuietRead || now - shown_at_ < kProgressStep) return;
    shown_at_ = now;
    line->show_reading(cursor_, declared_);
  }

  // The line shows the read no more.
  void end_progress() {
    output_aside* line = run_state().aside;
    if (line == nullptr || shown_at_ == std::chrono::steady_clock::time_point{}) return;
    shown_at_ = {};
    line->show_reading(declared_, declared_);
  }

  // Failing, the member gives no byte more: none of what it held has passed
  // its check.
  bool fail(reason why) {
    end_progress();
    why_ = std::move(why);
    held_.clear();
    window_.clear();
    reader_.reset();
    return false;
  }

  fs::path path_;
  size_t index_;
  std::unique_ptr<archive_reader> reader_;
  std::string name_;
  uint64_t declared_;
  uint64_t read_whole_;
  std::vector<held_run> held_;
  std::deque<window_block> window_;
  uint64_t cursor_ = 0;   // bytes decoded in this pass
  uint64_t reached_ = 0;  // the furthest any pass decoded
  uint64_t kept_by_reads_ = 0;
  std::chrono::steady_clock::time_point pass_began_;
  std::chrono::steady_clock::time_point shown_at_;
  reason why_;
};

}  // namespace

std::unique_ptr<image_bytes> member_image_bytes(const fs::path& path, size_t index,
                                                std::unique_ptr<archive_reader> reader,
                                                const archive_member& member, uint64_t read_whole) {
  return std::unique_ptr<image_bytes>(
      new (std::nothrow) member_bytes(path, index, std::move(reader), member, read_whole));
}

std::unique_ptr<archive_reader> reader_at_member(const fs::path& path, size_t index,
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
