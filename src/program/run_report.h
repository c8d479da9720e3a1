// The record of a run that scripts read: --report's JSON document (its shape
// in doc/report.schema.json) and --checksums' SHA256SUMS files. It hears the
// tally's end of each picture and the run's account of each source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/outcome.h"
#include "common/reason.h"
#include "disc/source/disc_source.h"
#include "jobs/groups.h"
#include "program/picture_tally.h"
#include "verify/track_digest.h"

// A reason as the report gives it: its stable name and its text in the
// run's language.
struct report_reason {
  std::string id;  // empty: none
  std::string text;
};

class run_report final : public picture_record {
public:
  // Hashes each picture when hash is true (a report or checksums asked for
  // and hashing built in).
  explicit run_report(bool hash) : hash_(hash) {}

  // A source, as given, whose pictures go into folder.
  void begin_source(const std::string& shown, const std::string& folder);
  void source_opened(source_outcome outcome, const reason& why, const source_facts& facts);
  // A playlist line that names nothing: not a disc, with why.
  void source_missing(report_reason why);
  // Why the source failed though it was opened (no group, no folder).
  void source_failed(report_reason why);
  // A group asked for, run or skipped (with why), in the order of the run.
  void group_asked(const picture_group& group, report_reason skipped = {});
  // The group just run failed although none of its pictures may have.
  void group_failed();

  // What checking the last source's dump found (--verify, --dat).
  struct verification {
    // "matches", "differs", "not_in_dat", "unreadable"; without a dat
    // "intact" or "damaged".
    const char* outcome = "unreadable";
    report_reason why;  // for unreadable
    std::string game;   // the game matched or nearest; empty: none
    std::string dat;    // that game's dat, as given
    source_digests digests;
    // For each track, whether it matched its file in the game: 1, 0, or -1
    // where there is no game or file to hold it against; the same for the
    // cue sheet.
    std::vector<int> track_matched;
    int cue_sheet_matched = -1;
    std::vector<report_reason> carried_failures;
  };
  void source_verified(verification checked);

  void picture_ended(const picture_end& end) override;
  void failure_unclaimed(std::string_view reason, const char* reason_key) override;
  void noted(std::string_view text, const char* key, const char* game_file) override;

  // The run as a whole, for the document's header.
  struct run_facts {
    const char* format;
    std::vector<unsigned> groups;
    std::string output;
    int exit_status;
  };
  // The JSON document.
  std::string document(const run_facts& run) const;
  // Writes SHA256SUMS into each source's folder that holds pictures written
  // or kept; false (*folder the one that failed, *error the system's error
  // number) when one cannot be written.
  bool write_checksums(std::string* folder, int* error) const;

  // Every id a reason of the report may have, with its English text (%s and
  // %u stand for what is put in), for the README's list.
  static std::vector<std::pair<std::string, std::string>> reason_list();

private:
  struct picture_record_row {
    std::string name;  // the file's name ("MENUEN_1.PNG")
    std::string game_file;
    picture_outcome outcome;
    report_reason why;
    std::string path;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 0;
    bool has_file = false;  // path, picture and bytes are known
    uint64_t bytes = 0;
    std::string sha256;  // empty: none
  };
  struct group_row {
    const picture_group* group;
    bool skipped = false;
    bool failed = false;
    report_reason why;
    std::vector<picture_record_row> pictures;
  };
  struct source_row {
    std::string shown;
    std::string folder;
    source_outcome outcome = source_outcome::not_disc;
    report_reason why;
    source_facts facts;
    std::vector<group_row> groups;
    // Notes on the source or its game files (a sector repaired by its ECC).
    struct note_row {
      report_reason what;
      std::string game_file;  // empty: the source itself
    };
    std::vector<note_row> notes;
    bool verified = false;
    verification checked;
  };

  group_row* group_of(const char* job_name);

  bool hash_;
  std::vector<source_row> sources_;
};

// The report written as a file at path (staged, so that it replaces the
// file only once whole) or, for "-", to standard output. False, with the
// system's error number in *error, when it cannot be.
bool write_report(const std::string& path, const std::string& document, int* error);
