/*
 * Two ends for an encoder's bytes, both driven as open, write, finish. The file sink passes them
 * to a staged file that takes its name only at commit; the memory sink gathers them in a vector
 * that it empties on failure.
 */
#include "output/picture_sink.h"

#include <new>

#include "report/errormes.h"

result_t file_sink::open() { return file_.create(path_); }

bool file_sink::write(const sink_piece* pieces, size_t count) { return file_.write(pieces, count); }

result_t file_sink::finish(result_t so_far) {
  if (so_far == RES_OK) {
    switch (file_.commit(commit_ == nullptr || !commit_->keep_existing)) {
      case staged_file::committed::yes:
        report_done(path_);
        return RES_OK;
      case staged_file::committed::name_taken:
        if (commit_ != nullptr) commit_->name_taken = true;
        return RES_OK;
      case staged_file::committed::failed:
        so_far = RES_WRITE_FAILED;
        break;
    }
  }
  // Also runs when open or write failed, so the caller gets the system's error number for those
  // too.
  if (commit_ != nullptr) commit_->error = file_.error();
  return so_far;
}

result_t memory_sink::open() {
  bytes_.clear();
  out_of_memory_ = false;
  return RES_OK;
}

bool memory_sink::write(const sink_piece* pieces, size_t count) {
  try {
    for (size_t i = 0; i < count; ++i) {
      const auto* data = static_cast<const uint8_t*>(pieces[i].data);
      bytes_.insert(bytes_.end(), data, data + pieces[i].size);
    }
    return true;
  } catch (const std::bad_alloc&) {
    // An encoder sees only false and reports a write failure; this flag lets finish return
    // RES_NO_MEMORY instead.
    out_of_memory_ = true;
    return false;
  }
}

result_t memory_sink::finish(result_t so_far) {
  if (so_far == RES_OK) return RES_OK;
  bytes_.clear();
  return out_of_memory_ ? RES_NO_MEMORY : so_far;
}
