// Runs of menu entries on fixture discs, and checks of the pictures they write.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/disc_fixture.h"
#include "support/run.h"

namespace job_check {

// One run of the tool: the disc written into a folder that drive Q names,
// the answers "q" and entry, the pictures written into a folder of their own;
// env adds environment variables (NAME=value). unreadable names a file of the
// disc that is replaced by one whose reading fails with an I/O error (Linux).
struct entry_run {
  entry_run(const disc_fixture::disc& disc, char entry, std::vector<std::string> env = {},
            const std::string& unreadable = "");
  testing_support::temp_dir disc_dir;
  testing_support::temp_dir out_dir;
  testing_support::run_result result;
  // The names of the files in the output folder, sorted.
  std::vector<std::string> written() const;
};

// The console text of a run up to the number answer's line end.
std::string dialogue_text();

// "done > NAME.BMP\n" for each picture name.
std::string done(const std::vector<std::string>& names);

// NAME.BMP for each picture name, sorted like entry_run::written.
std::vector<std::string> files_of(const std::vector<std::string>& names);

// Checks one BMP file: the size and pixels as Pillow reads them, the bits per
// dot and the first table.size() bytes of its colour table.
void expect_picture(const std::filesystem::path& file, const disc_fixture::picture& want,
                    uint16_t bits, const testing_support::bytes& table);

// One row of a failure table: what is changed in the sample's parts, then in
// its files, and what the run of the entry must print after the dialogue,
// its exit status and the pictures it leaves.
struct failure_case {
  const char* name;
  char entry;
  std::function<void(disc_fixture::sample&)> change_parts;
  std::function<void(disc_fixture::disc&)> change_files;
  std::string output;
  int status;
  std::vector<std::string> pictures;
};

void check(const failure_case& c);

// Shown for a failing row instead of the row's bytes.
inline void PrintTo(const failure_case& c, std::ostream* os) { *os << c.name; }

// The parameter name of a failure_case for the test's name.
std::string case_name(const ::testing::TestParamInfo<failure_case>& info);

// Changes of files for failure_case::change_files.
std::function<void(disc_fixture::disc&)> erase_file(const std::string& name);
std::function<void(disc_fixture::disc&)> resize_file(const std::string& name, size_t size);

}  // namespace job_check
