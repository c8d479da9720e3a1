// The command line's account of a source's pictures: each ends written, kept
// or failed, and every one not written is named on standard error with its
// reason (a kept one not under -q).
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "common/picture_event.h"
#include "jobs/groups.h"

// How the pictures told so far ended.
struct picture_counts {
  size_t written = 0;
  size_t kept = 0;
  size_t failed = 0;
};

// Hears the run's picture events (run_state().pictures) while it lives.
// Pictures handed over to be written later end in the order they were
// handed over, after their group may have ended.
class picture_tally final : public picture_listener {
public:
  picture_tally();
  ~picture_tally();
  picture_tally(const picture_tally&) = delete;
  picture_tally& operator=(const picture_tally&) = delete;

  // Runs the group on drive_root, job by job; false when any of its
  // pictures failed before the group ended.
  bool run_group(const picture_group& group, const char* drive_root);

  // Ends the source's pictures handed over; false when any picture of the
  // source failed. The next source's pictures are told afresh.
  bool end_source();

  void on_picture(const picture_event& event) override;

  // The pictures of every source so far, those handed over counted once
  // they end.
  const picture_counts& counts() const { return counts_; }

private:
  void end_well(const char* file_name, picture_outcome outcome);
  void fail_until(size_t end);
  void end_handed(const picture_event& event);
  void end_job();
  std::string take_held();

  picture_listener* outer_;
  // The first failure told for the picture in hand that no picture has claimed.
  std::string held_;
  // The source's pictures handed over, oldest first, and whether any failed.
  std::deque<std::string> handed_;
  bool source_failed_ = false;
  picture_counts counts_;

  // The pictures of the group's job in hand, which are handed over or reach
  // their ends in the order of the job's list.
  const picture_group* group_ = nullptr;  // the group being run
  size_t job_ = 0;                        // the job in hand
  size_t next_ = 0;                       // its first picture neither handed over nor ended
  bool building_ = false;                 // that picture has been begun
  std::string last_;  // the job's last failure, for the pictures it never reached
  bool group_failed_ = false;
};
