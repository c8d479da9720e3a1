#include "console/picture_tally.h"

#include <cstring>
#include <string>

#include "console/errormes.h"

namespace {

// What became of the pictures of the group's job in hand, which reach their
// ends in the order of the job's list.
struct group_tally {
  const picture_group* group = nullptr;
  size_t job = 0;         // the job in hand
  size_t next = 0;        // its first picture that has not ended
  bool building = false;  // that picture has been begun
  std::string last;       // the job's last failure, for the pictures it never reached
  bool failed = false;
};

// Ends the pictures of the job in hand from tally->next up to end as failed,
// each named with its reason: for a picture begun, the failure held since; for
// one never begun, that or the job's last failure.
void fail_until(group_tally* tally, size_t end) {
  const picture_job& job = tally->group->jobs[tally->job];
  std::string held = errormes_take_held();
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

void on_picture(const char* file_name, picture_outcome outcome, void* context) {
  auto* tally = static_cast<group_tally*>(context);
  if (tally->job >= tally->group->job_count) return;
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

bool run_group_told(const picture_group& group, const char* drive_root, picture_target* target) {
  group_tally tally;
  tally.group = &group;
  target->observer = on_picture;
  target->context = &tally;
  const result_t result = run_group(group, drive_root, after_job, &tally);
  target->context = nullptr;
  return result == RES_OK && !tally.failed;
}
