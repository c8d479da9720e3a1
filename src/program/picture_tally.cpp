#include "program/picture_tally.h"

#include <cstring>
#include <new>
#include <string>

#include "common/run_context.h"
#include "output/picture_out.h"
#include "report/errormes.h"

picture_tally::picture_tally() : outer_(run_state().pictures) { run_state().pictures = this; }

picture_tally::~picture_tally() { run_state().pictures = outer_; }

std::string picture_tally::take_held() {
  std::string held;
  held.swap(held_);
  return held;
}

void picture_tally::record(const char* name, picture_outcome outcome, std::string_view reason,
                           const char* key, const picture_event* told) {
  if (record_ != nullptr) record_->picture_ended({name, outcome, reason, key, told});
}

// Ends the pictures of the job in hand from next_ up to end as failed, each
// named with its reason: for a picture begun, the failure held since; for
// one never begun, that or the job's last failure. The pictures handed over
// end first.
void picture_tally::fail_until(size_t end) {
  const char* held_key = held_key_;
  held_key_ = nullptr;
  std::string held = take_held();
  if (next_ >= end && held.empty()) return;
  picture_out_settle();
  const picture_job& job = group_->jobs[job_];
  for (; next_ < end; ++next_) {
    group_failed_ = true;
    ++counts_.failed;
    if (!held.empty()) {
      last_ = held;
      last_key_ = held_key;
    }
    const std::string& reason = building_ ? held : last_;
    report_picture_failed(picture_file_name(job.pictures[next_]).c_str(), reason);
    record(job.pictures[next_], picture_outcome::failed, reason, building_ ? held_key : last_key_,
           nullptr);
    building_ = false;
    held.clear();
  }
  // A failure that no picture claims still shows.
  if (!held.empty()) {
    report_picture_failed(nullptr, held);
    if (record_ != nullptr) record_->failure_unclaimed(held, held_key);
    group_failed_ = true;
  }
}

// Counts a picture that ended written or kept; a kept one is noted unless
// the run is quiet.
void picture_tally::end_well(const picture_event& event) {
  record(event.file_name, event.outcome, {}, nullptr, &event);
  if (event.outcome == picture_outcome::written) {
    ++counts_.written;
    return;
  }
  ++counts_.kept;
  if (!run_state().quiet) report_note(picture_file_name(event.file_name).c_str(), note::kept);
}

// The end of the oldest picture handed over, with its own reason.
void picture_tally::end_handed(const picture_event& event) {
  handed_.pop_front();
  if (event.outcome != picture_outcome::failed) {
    end_well(event);
    return;
  }
  source_failed_ = true;
  ++counts_.failed;
  report_picture_failed(picture_file_name(event.file_name).c_str(), std::string(event.reason));
  record(event.file_name, picture_outcome::failed, event.reason, event.reason_key, &event);
}

void picture_tally::on_picture(const picture_event& event) {
  if (event.step == picture_step::noted) {
    if (record_ != nullptr) record_->noted(event.reason, event.reason_key, event.game_file);
    return;
  }
  const char* file_name = event.file_name;
  const bool ends = event.step == picture_step::ended;
  const bool failed = ends && event.outcome == picture_outcome::failed;
  if (file_name == nullptr || (failed && (handed_.empty() || handed_.front() != file_name))) {
    // The first failure since the last one claimed is held for the picture in hand.
    if (held_.empty()) {
      held_ = event.reason;
      held_key_ = event.reason_key;
    }
    if (file_name == nullptr) return;
  }
  if (ends && !handed_.empty() && handed_.front() == file_name) {
    end_handed(event);
    return;
  }
  if (group_ == nullptr || job_ >= group_->job_count) return;
  const picture_job& job = group_->jobs[job_];
  size_t at = next_;
  while (at < job.picture_count && std::strcmp(job.pictures[at], file_name) != 0) ++at;
  if (at == job.picture_count) return;
  if (at > next_) fail_until(at);
  building_ = true;
  if (event.step == picture_step::begun) return;
  if (failed) {
    fail_until(at + 1);
    return;
  }
  if (event.step == picture_step::handed) {
    try {
      handed_.emplace_back(file_name);
    } catch (const std::bad_alloc&) {
      // Its end, told later, is then taken as the group's own.
      picture_out_settle();
    }
  }
  if (ends) end_well(event);
  next_ = at + 1;
  building_ = false;
}

// Ends the job just run: every picture it did not hand over failed.
void picture_tally::end_job() {
  fail_until(group_->jobs[job_].picture_count);
  ++job_;
  next_ = 0;
  building_ = false;
  last_.clear();
  last_key_ = nullptr;
}

bool picture_tally::run_group(const picture_group& group, const char* drive_root) {
  group_ = &group;
  job_ = 0;
  next_ = 0;
  building_ = false;
  last_.clear();
  group_failed_ = false;
  result_t result = RES_OK;
  for (size_t i = 0; i < group.job_count; ++i) {
    result = run_job(group, i, drive_root, result);
    end_job();
  }
  group_ = nullptr;
  return result == RES_OK && !group_failed_;
}

bool picture_tally::end_source() {
  picture_out_settle();
  const bool ok = !source_failed_;
  source_failed_ = false;
  handed_.clear();
  return ok;
}
