/*
 * Reads a source whole into digests, judges it, writes its result to the console and hands a
 * record to the run report. The judgement takes one of two ways, chosen by whether the dat index
 * exists: the digests are matched against the loaded dats, or the failures found in what the image
 * itself carries decide. When dats are wanted, they must be loaded before the first source is
 * verified, and the same verify_dats must stay in place afterwards, since matches point into its
 * sets.
 */
#include "program/verify_run.h"

#include <utility>

#include "common/run_context.h"
#include "platform/path_text.h"
#include "report/errormes.h"
#include "texts/con_out.h"
#include "texts/messages.h"
#include "texts/reasons.h"

namespace {

// The package that brings the XML reader, named when it is missing.
constexpr const char* kExpatPackage = "libexpat1-dev";

// The text of what keeps a dat from being one.
std::string problem_text(const dat_failure& failure) {
  const std::string& detail = failure.detail;
  switch (failure.problem) {
    case dat_problem::not_a_dat:
      return note_line(note::dat_not_a_dat);
    case dat_problem::xml_not_built:
      return note_line(note::dat_no_xml, {kExpatPackage});
    case dat_problem::xml_malformed:
      return note_line(note::dat_xml_malformed, {detail});
    case dat_problem::xml_entity:
      return note_line(note::dat_xml_entity, {con_name(detail)});
    case dat_problem::wrong_nesting:
      return note_line(note::dat_out_of_place, {con_name(detail)});
    case dat_problem::truncated:
      return note_line(note::dat_truncated);
    case dat_problem::bad_value:
      return note_line(note::dat_bad_value, {detail});
    case dat_problem::syntax:
      return note_line(note::dat_syntax, {con_name(detail)});
    case dat_problem::no_dat_inside:
      return note_line(note::dat_none_inside);
    case dat_problem::several_inside:
      return note_line(note::dat_several_inside, {con_name(detail)});
    // Neither value has a text here: dat_failure_line words an unreadable dat itself before it
    // would call this function.
    case dat_problem::none:
    case dat_problem::unreadable:
      break;
  }
  return {};
}

// Writes "SOURCE: " and the line, made ready, on standard output (on
// standard error when the report takes standard output).
void source_line(const std::string& shown, const std::string& line) {
  // The pieces hold bare pointers into shown and line, so both strings must outlive the write. The
  // count passed below has to follow the array's size.
  const con_piece pieces[] = {{shown.c_str(), piece_kind::given},
                              {": ", piece_kind::own},
                              {line.c_str(), piece_kind::given},
                              {"\n", piece_kind::own}};
  con_write_pieces(run_state().no_done_lines, pieces, 4);
}

// The note followed by ": " and the reason's text when there is one.
std::string with_reason(note text, const reason& why) {
  std::string line = note_line(text);
  if (!why.empty()) line += con_own_text(": ") + con_name(reason_text(why));
  return line;
}

// An empty reason becomes an empty record, so no name or text is looked up for it.
report_reason reported(const reason& why) {
  if (why.empty()) return {};
  return {reason_name(why.id), reason_text(why)};
}

std::string sha1_text(const stream_digest& digest) {
  return hex_text(digest.sha1.data(), digest.sha1.size());
}

// The source checked against the dats: its line and its record.
bool check_against_dats(const verify_dats& dats, const source_digests& digests,
                        const std::string& shown, bool quiet, run_report::verification* checked) {
  const dat_match match = match_source(*dats.index, digests);
  // Filled before the verdict is looked at, so a source that is in no dat still gets one entry per
  // track, -1 where no rom was paired with it.
  for (size_t i = 0; i < digests.tracks.size(); ++i)
    checked->track_matched.push_back(match.roms[i] == nullptr ? -1 : match.track_matches[i]);
  // Must return before the code below, which follows match.game and match.set.
  if (match.verdict == match_verdict::not_in_dat) {
    checked->outcome = "not_in_dat";
    source_line(shown, note_line(note::verify_not_in_dat));
    return false;
  }
  checked->game = match.game->name;
  // match.set points into dats.sets, and files has the same order, so the offset from the first
  // set is also the file's index: a match in the third set gives files[2].
  checked->dat = dats.files[static_cast<size_t>(match.set - dats.sets.data())];
  if (digests.has_cue_sheet) {
    // The record's cue sheet result is set only if the game lists a cue sheet; otherwise it keeps
    // its initial value, which differs from a failed match.
    bool listed = false;
    for (const dat_rom& rom : match.game->roms) listed = listed || rom_is_cue_sheet(rom);
    if (listed) checked->cue_sheet_matched = !match.cue_sheet_differs;
  }
  const std::string game = con_name(match.game->name);
  if (match.verdict == match_verdict::matches) {
    checked->outcome = "matches";
    if (!quiet) source_line(shown, note_line(note::verify_matches, {game}));
    return true;
  }
  checked->outcome = "differs";
  const size_t at = match.first_difference;
  // Only one difference is told, a cue sheet's before a track's. An index past the source's own
  // tracks means the game has more of them: with 2 tracks read and first_difference 2, track 3 is
  // named as missing.
  if (match.cue_sheet_differs) {
    source_line(shown, note_line(note::verify_cue_differs, {game, sha1_text(digests.cue_sheet)}));
  } else if (at < digests.tracks.size()) {
    const track_digest& track = digests.tracks[at];
    source_line(shown, note_line(note::verify_track_differs,
                                 {std::to_string(track.number), game, sha1_text(track.digest)}));
  } else {
    source_line(shown, note_line(note::verify_track_missing, {std::to_string(at + 1), game}));
  }
  return false;
}

}  // namespace

std::string hex_text(const uint8_t* bytes, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    // High half first: 0x3c gives "3" and then "c".
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

std::string dat_failure_line(const std::string& file, const dat_failure& failure) {
  if (failure.problem == dat_problem::unreadable) {
    std::string line = note_line(note::dat_unreadable, {file});
    if (!failure.why.empty()) line += con_own_text(": ") + con_name(reason_text(failure.why));
    return line;
  }
  return note_line(note::dat_refused, {file, std::to_string(failure.line == 0 ? 1 : failure.line),
                                       problem_text(failure)});
}

bool load_verify_dats(const std::vector<std::string>& files, verify_dats* dats, std::string* why) {
  dats->files = files;
  // All sets are made before loading starts, so the vector does not grow and move them while they
  // are filled, and sets[i] belongs to files[i].
  dats->sets.assign(files.size(), {});
  for (size_t i = 0; i < files.size(); ++i) {
    dat_failure failure;
    if (!load_dat(platform_path(files[i]), &dats->sets[i], &failure)) {
      *why = dat_failure_line(files[i], failure);
      return false;
    }
  }
  // Built only once every set is loaded. Its presence is what makes verify_source check against
  // dats, even when files was empty.
  dats->index = std::make_unique<dat_index>(dats->sets);
  return true;
}

bool verify_source(const verify_dats& dats, const planned_source& source, run_report* report,
                   bool quiet, bool alone) {
  run_report::verification checked;
  source_digests& digests = checked.digests;
  // A null entry stands for a source that is not inside another file.
  digest_source(source.path, source.inside ? &source.inside->entry : nullptr, &digests);
  const std::string& shown = source.shown;
  if (alone) {
    source_facts facts;
    facts.kind = digests.kind;
    report->source_opened(digests.outcome, digests.why, facts);
  }
  // Sectors mended on the way; an extraction told those it read itself.
  if (alone)
    for (const reason& repaired : digests.repairs) report_reason_note(nullptr, repaired);
  // Recorded with dats too, although the match alone then decides the return value.
  for (const reason& failure : digests.carried_failures)
    checked.carried_failures.push_back(reported(failure));
  bool ok = false;
  if (digests.outcome != source_outcome::opened) {
    // A source that could not be opened leaves ok false, and its line is written even when quiet.
    checked.why = reported(digests.why);
    source_line(shown,
                with_reason(digests.outcome == source_outcome::not_disc ? note::verify_not_checked
                                                                        : note::verify_unreadable,
                            digests.why));
  } else if (dats.index != nullptr) {
    ok = check_against_dats(dats, digests, shown, quiet, &checked);
  } else {
    ok = digests.carried_failures.empty();
    checked.outcome = ok ? "intact" : "damaged";
    if (ok && !quiet) source_line(shown, note_line(note::verify_intact));
    // Writes one line per failure regardless of quiet; an intact source has none to go through.
    for (const reason& failure : digests.carried_failures)
      source_line(shown, with_reason(note::verify_damaged, failure));
  }
  // digests refers into checked, so neither may be read after this move.
  report->source_verified(std::move(checked));
  return ok;
}
