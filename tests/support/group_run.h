// One dialogue run of the built tool on a disc (POSIX only), checked to
// write nothing on its error stream.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "support/temp_files.h"

namespace disc_builder {

// What one run of the tool leaves: console bytes, exit status and the files it wrote.
struct run_outcome {
  std::string out;
  int status = 0;
  std::map<std::string, testing_support::bytes> files;
};

// Runs the tool with the answers and drive q: naming drive, in a fresh folder;
// expects nothing on the error stream.
run_outcome run_group(const std::string& answers, const std::filesystem::path& drive);

}  // namespace disc_builder
