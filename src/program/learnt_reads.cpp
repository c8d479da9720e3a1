#include "program/learnt_reads.h"

#include <algorithm>
#include <new>
#include <string>

namespace {

// Enough for every file the groups read, each at a few places.
constexpr size_t kMostStretches = 64;

class noting_file final : public game_file {
public:
  noting_file(std::unique_ptr<game_file> file, std::string name, learnt_reads* reads)
      : file_(std::move(file)), name_(std::move(name)), reads_(reads) {}

  bool read_at(uint64_t offset, void* buffer, size_t length, size_t* got) override {
    reads_->note(name_.c_str(), offset, length);
    return file_->read_at(offset, buffer, length, got);
  }
  const reason& why() const override { return file_->why(); }

private:
  std::unique_ptr<game_file> file_;
  std::string name_;
  learnt_reads* reads_;
};

class noting_source final : public disc_source {
public:
  noting_source(std::unique_ptr<disc_source> source, learnt_reads* reads)
      : source_(std::move(source)), reads_(reads) {}

  game_file_lookup find(const char* name) override {
    game_file_lookup lookup = source_->find(name);
    if (lookup.file == nullptr) return lookup;
    // Without room to note its reads, the file is read as it is. Only the
    // allocations can fail, before anything is moved.
    try {
      std::string named = name;
      lookup.file = std::make_unique<noting_file>(std::move(lookup.file), std::move(named), reads_);
    } catch (const std::bad_alloc&) {
    }
    return lookup;
  }
  bool take_repair(reason* note) override { return source_->take_repair(note); }
  void read_ahead(std::span<const file_stretch> stretches) override {
    source_->read_ahead(stretches);
  }

private:
  std::unique_ptr<disc_source> source_;
  learnt_reads* reads_;
};

}  // namespace

void learnt_reads::note(const char* name, uint64_t offset, uint64_t length) {
  if (length == 0) return;
  const uint64_t end = offset + length < offset ? UINT64_MAX : offset + length;
  for (file_stretch& s : stretches_) {
    if (s.name != name || offset > s.offset + s.length || end < s.offset) continue;
    const uint64_t joined_end = std::max(end, s.offset + s.length);
    s.offset = std::min(offset, s.offset);
    s.length = joined_end - s.offset;
    return;
  }
  if (stretches_.size() >= kMostStretches) return;
  try {
    stretches_.push_back({name, offset, end - offset});
  } catch (const std::bad_alloc&) {
    // Learnt no further: the sources after read this as it comes.
  }
}

std::unique_ptr<disc_source> noting_reads(std::unique_ptr<disc_source> source,
                                          learnt_reads* reads) {
  // The allocation fails, if anything does, before source is moved.
  try {
    return std::make_unique<noting_source>(std::move(source), reads);
  } catch (const std::bad_alloc&) {
    return source;
  }
}
