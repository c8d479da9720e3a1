#include "program/picture_tally.h"

#include <cstring>
#include <string>

#include "report/errormes.h"

// What became of the pictures of the group's job in hand, which are handed
// over or reach their ends in the order of the job's list.
struct group_tally {
  const picture_group* group = nullptr;
  size_t job = 0;         // the job in hand
  size_t next = 0;        // its first picture neither handed over nor ended
  bool building = false;  // that picture has been begun
  std::string last;       // the job's last failure, for the pictures it never reached
  bool failed = false;
};

namespace {

// Ends the pictures of the job in hand from tally->next up to end as failed,
// each named with its reason: for a picture begun, the failure held since; for
// one never begun, that or the job's last failure. The pictures handed over
// end first.
void fail_until(group_tally* tally, size_t end) {
  std::string held = errormes_take_held();
  if (tally->next >= end && held.empty()) return;
  picture_out_settle();
  const picture_job& job = tally->group->jobs[tally->job];
  for (; tally->next < end; ++tally->next) {
    tally->failed = true;
    if (!held.empty()) tally->last = held;
    report_picture_failed(picture_file_name(job.pictures[tally->next]).c_str(),
                          tally->building ? held : tally->last);
    tally->building = false;
    held.clear();
  }
  // A failure that no picture claims still shows.
  if (!held.empty()) {
    report_picture_failed(nullptr, held);
    tally->failed = true;
  }
}

// The end of the oldest picture handed over, its failure's reason held.
void end_handed(source_tally* source, const char* file_name, picture_outcome outcome) {
  source->handed.pop_front();
  if (outcome == picture_outcome::kept)
    report_note(picture_file_name(file_name).c_str(), note::kept);
  if (outcome != picture_outcome::failed) return;
  source->failed = true;
  report_picture_failed(picture_file_name(file_name).c_str(), errormes_take_held());
}

void on_picture(const char* file_name, picture_outcome outcome, void* context) {
  auto* source = static_cast<source_tally*>(context);
  const bool ends = outcome != picture_outcome::building && outcome != picture_outcome::handed;
  if (ends && !source->handed.empty() && source->handed.front() == file_name) {
    end_handed(source, file_name, outcome);
    return;
  }
  group_tally* tally = source->group;
  if (tally == nullptr || tally->job >= tally->group->job_count) return;
  const picture_job& job = tally->group->jobs[tally->job];
  size_t at = tally->next;
  while (at < job.picture_count && std::strcmp(job.pictures[at], file_name) != 0) ++at;
  if (at == job.picture_count) return;
  if (at > tally->next) fail_until(tally, at);
  tally->building = true;
  if (outcome == picture_outcome::building) return;
  if (outcome == picture_outcome::failed) {
    fail_until(tally, at + 1);
    return;
  }
  if (outcome == picture_outcome::handed) {
    try {
      source->handed.emplace_back(file_name);
    } catch (const std::bad_alloc&) {
      // Its end, told later, is then taken as the group's own.
      picture_out_settle();
    }
  }
  if (outcome == picture_outcome::kept)
    report_note(picture_file_name(file_name).c_str(), note::kept);
  tally->next = at + 1;
  tally->building = false;
}

// Ends the job just run: every picture it did not hand over failed.
void after_job(const picture_job& job, void* context) {
  auto* tally = static_cast<group_tally*>(context);
  fail_until(tally, job.picture_count);
  ++tally->job;
  tally->next = 0;
  tally->building = false;
  tally->last.clear();
}

}  // namespace

bool run_group_told(const picture_group& group, const char* drive_root, picture_target* target,
                    source_tally* source) {
  group_tally tally;
  tally.group = &group;
  source->group = &tally;
  target->observer = on_picture;
  target->context = source;
  const result_t result = run_group(group, drive_root, after_job, &tally);
  source->group = nullptr;
  return result == RES_OK && !tally.failed;
}

bool end_source_told(picture_target* target, source_tally* source) {
  picture_out_settle();
  target->observer = nullptr;
  target->context = nullptr;
  return !source->failed;
}
