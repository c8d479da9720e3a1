#include "program/sources_ahead.h"

#include <exception>
#include <new>

#include "disc/containers/archive.h"

namespace {

// Sources in flight per worker: enough that one is ready whenever the run
// turns to the next, while the blocks they keep stay few.
constexpr size_t kAheadPerWorker = 1;

}  // namespace

// One source handed over: what the worker is given, then what it found.
struct sources_ahead::slot {
  size_t index = 0;
  const planned_source* source = nullptr;
  std::vector<file_stretch> stretches;
  // Set by the worker: an archive is left to be opened in its turn, as its
  // disc keeps nothing read ahead.
  bool left = false;
  opened_source opened;
  crew_task task;
};

opened_source open_planned(const planned_source& source) {
  opened_source got;
  // An archive listed when planning is not listed again.
  got.outcome =
      source.inside || source.listing
          ? open_archive_source(source.path, source.inside ? &source.inside->entry : nullptr,
                                &got.disc, &got.why, &got.facts, source.listing.get())
          : open_source(source.path, &got.disc, &got.why, &got.facts);
  return got;
}

sources_ahead::sources_ahead(const std::vector<planned_source>& plan, work_crew* crew)
    : plan_(plan),
      crew_(crew),
      most_(crew != nullptr && crew->workers() > 0 ? kAheadPerWorker * crew->workers() + 1 : 0) {}

sources_ahead::~sources_ahead() {
  for (const std::unique_ptr<slot>& s : in_hand_) crew_->wait(&s->task);
}

void sources_ahead::open_ahead(void* context) {
  slot& s = *static_cast<slot*>(context);
  // Touches nothing of the run's state but the settings fixed before the run
  // (run_context's ecm_check): the source's own objects alone.
  try {
    if (is_archive_file(s.source->path)) {
      s.left = true;
      return;
    }
    s.opened = open_planned(*s.source);
    if (s.opened.outcome == source_outcome::opened) s.opened.disc->read_ahead(s.stretches);
  } catch (const std::exception&) {
    // Out of memory: opened in its turn, as it would have been.
    s.opened = opened_source();
    s.left = true;
  }
}

void sources_ahead::hand_after(size_t index) {
  if (next_ <= index) next_ = index + 1;
  // Until the reads of a source are learnt, there is little to do ahead.
  if (most_ == 0 || reads_.stretches().empty()) return;
  for (; next_ < plan_.size() && in_hand_.size() < most_; ++next_) {
    const planned_source& source = plan_[next_];
    // An archive's member shows its reading on the progress line: in its turn only.
    if (source.kind != source_kind::image || source.inside || source.listing) continue;
    try {
      auto s = std::make_unique<slot>();
      s->index = next_;
      s->source = &source;
      s->stretches = reads_.stretches();
      s->task.run = open_ahead;
      s->task.context = s.get();
      in_hand_.push_back(std::move(s));
    } catch (const std::bad_alloc&) {
      return;  // opened in its turn
    }
    crew_->hand(&in_hand_.back()->task);
  }
}

opened_source sources_ahead::open(size_t index) {
  hand_after(index);
  // A source passed over in its turn is not opened at all.
  while (!in_hand_.empty() && in_hand_.front()->index < index) {
    crew_->wait(&in_hand_.front()->task);
    in_hand_.pop_front();
  }
  if (in_hand_.empty() || in_hand_.front()->index != index) return open_planned(plan_[index]);
  std::unique_ptr<slot> s = std::move(in_hand_.front());
  in_hand_.pop_front();
  crew_->wait(&s->task);
  if (s->left) return open_planned(plan_[index]);
  return std::move(s->opened);
}

std::unique_ptr<disc_source> sources_ahead::in_use(std::unique_ptr<disc_source> disc) {
  if (most_ == 0) return disc;
  return noting_reads(std::move(disc), &reads_);
}
