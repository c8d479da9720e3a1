// Checking dumps: each source read whole and its tracks held against the
// dats of --dat, or, without a dat, against what the image itself carries
// (--verify). One line on standard output for each source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dat/dat.h"
#include "dat/dat_match.h"
#include "program/plan.h"
#include "program/run_report.h"

// The dats of a run, loaded and indexed.
struct verify_dats {
  std::vector<std::string> files;  // as given
  std::vector<dat_set> sets;       // in the same order
  std::unique_ptr<dat_index> index;
};

// Loads each dat named in files; false with a usage error's line in *why
// (the dat cannot be read, or is none: then the line names its line).
bool load_verify_dats(const std::vector<std::string>& files, verify_dats* dats, std::string* why);

// The line of a dat that failed to load, ready to be written.
std::string dat_failure_line(const std::string& file, const dat_failure& failure);

// Reads the planned source whole, checks it against the dats (what it
// carries when none are loaded), writes its line (a match's only when not
// quiet) and records it in the report's last source, and its opening too
// when alone (checked instead of extracted). True when it matches, or
// without dats when all it carries holds.
bool verify_source(const verify_dats& dats, const planned_source& source, run_report* report,
                   bool quiet, bool alone);

// Bytes as lower-case hexadecimal.
std::string hex_text(const uint8_t* bytes, size_t size);
