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

// What the tally decided of each picture, for a record of the run (the
// report): told once for each picture as it is counted.
struct picture_end {
  const char* name;  // the job's file name ("MENUEN_1.BMP")
  picture_outcome outcome;
  std::string_view reason;  // of a failure, as it is named on standard error
  const char* reason_key;   // its stable name; nullptr for none
  // The end the picture told, nullptr for one the tally ended for it.
  const picture_event* told;
};

class picture_record {
public:
  virtual void picture_ended(const picture_end& end) = 0;
  // A failure that no picture claimed, told for the group being run.
  virtual void failure_unclaimed(std::string_view reason, const char* reason_key) = 0;
  // A note on the source, or on the game file named (nullptr: none).
  virtual void noted(std::string_view text, const char* key, const char* game_file) = 0;

protected:
  ~picture_record() = default;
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

  // Who hears each picture's end from now on; nullptr for none. Not owned.
  void set_record(picture_record* record) { record_ = record; }

  // The pictures of every source so far, those handed over counted once
  // they end.
  const picture_counts& counts() const { return counts_; }

private:
  void end_well(const picture_event& event);
  void record(const char* name, picture_outcome outcome, std::string_view reason, const char* key,
              const picture_event* told);
  void fail_until(size_t end);
  void end_handed(const picture_event& event);
  void end_job();
  std::string take_held();

  picture_listener* outer_;
  // The first failure told for the picture in hand that no picture has claimed.
  std::string held_;
  const char* held_key_ = nullptr;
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
  const char* last_key_ = nullptr;
  picture_record* record_ = nullptr;
  bool group_failed_ = false;
};
