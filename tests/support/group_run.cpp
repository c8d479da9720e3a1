/*
 * Runs the tool once on a temporary output folder and copies what is left there into memory, keyed
 * by bare file name, so callers can compare runs without touching the folder.
 */
#include "support/group_run.h"

#include <gtest/gtest.h>

#include "support/run.h"

namespace disc_builder {

namespace fs = std::filesystem;

run_outcome run_group(const std::string& answers, const fs::path& drive) {
  testing_support::temp_dir out;
  testing_support::run_result r =
      testing_support::run_tool(answers, out.path(), {"TESK_DRIVE_Q=" + drive.string()});
  EXPECT_EQ(r.err, "");
  run_outcome outcome{r.out, r.status, {}};
  for (const auto& entry : fs::directory_iterator(out.path()))
    outcome.files[entry.path().filename().string()] = testing_support::read_file(entry.path());
  return outcome;
}

}  // namespace disc_builder
