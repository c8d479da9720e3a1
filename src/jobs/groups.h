// The picture groups: what each menu entry runs and which pictures it writes.
// The dialogue and the command line both run groups from this one table.
#pragma once

#include <cstddef>
#include <span>

#include "common/result_codes.h"

// One job of a group and the picture files it writes, in the order it writes them.
struct picture_job {
  result_t (*run)(const char* drive_root);
  const char* const* pictures;
  size_t picture_count;
};

struct picture_group {
  unsigned number;         // 1 to 4, as in the menu
  const char* name;        // English name, for notes
  const char* first_file;  // the first game file the group reads
  picture_job jobs[2];
  size_t job_count;
  // The group's result: the bitwise OR of its jobs' results when true,
  // otherwise the first job's result alone (the later jobs run whatever it was).
  bool result_is_or;
  // Every game file its jobs may read, so that a source read forward only
  // can read them all in one pass before the jobs run.
  std::span<const char* const> files;
};

inline constexpr unsigned kGroupCount = 4;

// The group numbered number (1 to 4); nullptr for any other number.
const picture_group* find_group(unsigned number);

// Runs the job index of the group on drive_root and returns the group's
// result so far: so_far (the result of the jobs before) with the job's own.
result_t run_job(const picture_group& group, size_t index, const char* drive_root, result_t so_far);

// Runs the group's jobs in order on drive_root and returns the group's result.
result_t run_group(const picture_group& group, const char* drive_root);
