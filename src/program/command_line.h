// The command line: options and sources of a run that asks nothing.
#pragma once

#include <string>
#include <vector>

#include "jobs/groups.h"
#include "output/picture_writers.h"

struct cli_options {
  bool groups[kGroupCount + 1] = {};  // by number; index 0 unused
  bool all_groups = true;             // every group, a group absent from a disc skipped
  std::string output;                 // folder as given (UTF-8)
  const picture_writer* writer = &default_writer();  // of --format
  bool no_clobber = false;
  bool check_ecm = false;  // ECM images decoded whole once to check their checksum
  bool quiet = false;
  std::string report;                // --report: the JSON report's file, "-" for standard output
  bool checksums = false;            // SHA256SUMS in each folder of pictures
  bool verify = false;               // each source checked instead of extracted
  std::vector<std::string> dats;     // --dat: the dats to check against, as given
  std::vector<std::string> sources;  // as given (UTF-8)
};

enum class cli_action { run, help, version, usage_error };

// Parses the arguments after the program name. For a usage error *why holds
// the one-line reason.
cli_action parse_command_line(const std::vector<std::string>& args, cli_options* options,
                              std::string* why);

// The usage text of --help.
const char* cli_usage();
