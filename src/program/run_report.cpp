/*
 * Gathers a run's events into rows, source over group over picture, and at the end turns them into
 * a JSON document and checksum files. Calls land on the last source begun, so they must come in
 * the run's order, with begin_source first. picture_ended is the one that looks its group up by
 * the picture's name, and it also measures and hashes the file on disk. document and
 * write_checksums only read the rows, so they belong after the last event.
 */
#include "program/run_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "output/picture_out.h"
#include "platform/path_text.h"
#include "platform/staged_file.h"
#include "program/file_digest.h"
#include "program/json_text.h"
#include "program/revision.h"
#include "program/verify_run.h"
#include "texts/messages.h"
#include "texts/reasons.h"

namespace {

constexpr const char* kSchema = "tesk-extract-report/1";
// Written into each source's own folder, beside the pictures that it lists.
constexpr const char* kChecksumsFile = "SHA256SUMS";

// The ids the report gives besides the readers' reasons and the failure
// codes' names, with their notes.
struct note_id {
  const char* id;
  note text;
};
// Only reason_list reads this table. The functions below spell "not_written" and "not_a_disc"
// again as literals, so an id changed here must be changed there too, or the list no longer names
// what the report gives.
constexpr note_id kNoteIds[] = {
    {"not_written", note::not_written},       {"name_not_a_file", note::not_a_file},
    {"group_not_on_disc", note::not_on_disc}, {"no_group", note::no_group},
    {"not_a_disc", note::not_a_disc},         {"cannot_make_folder", note::cannot_make_folder},
    {"no_such_disc", note::no_such_disc},
};

// The outcomes' names, in the order of their enums.
const char* outcome_name(picture_outcome outcome) {
  // Indexed by the enum's value with no bounds check: a new enumerator needs its name here, at the
  // same position.
  static constexpr const char* kNames[] = {"written", "kept", "failed"};
  return kNames[static_cast<size_t>(outcome)];
}

const char* outcome_name(source_outcome outcome) {
  static constexpr const char* kNames[] = {"read", "not_a_disc", "unreadable"};
  return kNames[static_cast<size_t>(outcome)];
}

// Writes a value only, so the caller must have written the key before it. A reason counts as none
// by its id alone, whatever its text holds.
void put_reason(json_text& json, const report_reason& why) {
  if (why.id.empty()) {
    json.null();
    return;
  }
  json.begin_object();
  json.key("id");
  json.string(why.id);
  json.key("text");
  json.string(why.text);
  json.end_object();
}

// A picture failure's reason: its key, or the note not_written when it has
// no text.
report_reason failure_reason(std::string_view text, const char* key) {
  if (text.empty()) return {"not_written", note_text(note::not_written)};
  // Without a key of its own the failure goes under the name of RES_REPORTED, which stands for the
  // codes that have no message of their own.
  return {key != nullptr ? key : code_message_of(RES_REPORTED).name, std::string(text)};
}

// Maps the three states of a match: -1 gives null (nothing to compare with), 0 gives false, 1
// gives true.
void put_matched(json_text& json, int matched) {
  if (matched < 0) {
    json.null();
  } else {
    json.boolean(matched != 0);
  }
}

// Adds its members to the object the caller has open and neither begins nor ends one, so a track
// and the cue sheet can put their own keys around the same four.
void put_stream(json_text& json, const stream_digest& digest) {
  json.key("size");
  json.number(digest.size);
  // Eight hex digits and the terminating null. The zero padding keeps the width fixed: 0x1a2b
  // becomes "00001a2b".
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(digest.crc32));
  json.key("crc32");
  json.string(crc);
  json.key("md5");
  json.string(hex_text(digest.md5.data(), digest.md5.size()));
  json.key("sha1");
  json.string(hex_text(digest.sha1.data(), digest.sha1.size()));
}

void put_verification(json_text& json, const run_report::verification& checked) {
  // The digests count only when the source could be opened and read. Otherwise the track list
  // comes out as an empty array and the cue sheet as null, but both keys are still there.
  const bool read = checked.digests.outcome == source_outcome::opened;
  json.begin_object();
  json.key("outcome");
  json.string(checked.outcome);
  json.key("reason");
  put_reason(json, checked.why);
  json.key("game");
  json.string_or_null(checked.game.empty() ? nullptr : checked.game.c_str());
  json.key("dat");
  json.string_or_null(checked.dat.empty() ? nullptr : checked.dat.c_str());
  json.key("tracks");
  json.begin_array();
  for (size_t i = 0; read && i < checked.digests.tracks.size(); ++i) {
    const track_digest& track = checked.digests.tracks[i];
    json.begin_object();
    json.key("number");
    json.number(track.number);
    json.key("audio");
    json.boolean(track.audio);
    json.key("mode");
    if (track.mode != 0) {
      json.number(track.mode);
    } else {
      json.null();
    }
    json.key("sector_size");
    json.number(track.sector_size);
    put_stream(json, track.digest);
    json.key("matched");
    // track_matched may be shorter than the list of tracks, or empty when nothing was compared. A
    // track beyond its end is given as -1, hence null, instead of being read out of range.
    put_matched(json, i < checked.track_matched.size() ? checked.track_matched[i] : -1);
    json.end_object();
  }
  json.end_array();
  json.key("cue_sheet");
  if (read && checked.digests.has_cue_sheet) {
    json.begin_object();
    put_stream(json, checked.digests.cue_sheet);
    json.key("matched");
    put_matched(json, checked.cue_sheet_matched);
    json.end_object();
  } else {
    json.null();
  }
  json.key("carried_failures");
  json.begin_array();
  for (const report_reason& failure : checked.carried_failures) put_reason(json, failure);
  json.end_array();
  json.end_object();
}

}  // namespace

// Opens the row that the later calls fill through sources_.back(). source_opened, source_missing,
// source_failed and group_asked use that row without checking that there is one, so this must come
// before them.
void run_report::begin_source(const std::string& shown, const std::string& folder) {
  source_row row;
  row.shown = shown;
  row.folder = folder;
  sources_.push_back(std::move(row));
}

void run_report::source_opened(source_outcome outcome, const reason& why,
                               const source_facts& facts) {
  source_row& source = sources_.back();
  source.outcome = outcome;
  // Kept for a failed source too, since the document gives its kind and container whatever the
  // outcome.
  source.facts = facts;
  // The reason stays empty here, which leaves room for source_failed to give one later.
  if (outcome == source_outcome::opened) return;
  // A reader that gives no reason still gets one in the report, the general note that this is not
  // a disc.
  if (why.empty()) {
    source.why = {"not_a_disc", note_text(note::not_a_disc)};
  } else {
    source.why = {reason_name(why.id), reason_text(why)};
  }
}

void run_report::source_missing(report_reason why) {
  source_row& source = sources_.back();
  source.outcome = source_outcome::not_disc;
  source.why = std::move(why);
}

// The first reason stands, and a later one is dropped. The outcome is left alone, so a source that
// opened but had no group to run is reported as "read" together with a reason.
void run_report::source_failed(report_reason why) {
  if (sources_.back().why.id.empty()) sources_.back().why = std::move(why);
}

void run_report::group_asked(const picture_group& group, report_reason skipped) {
  group_row row;
  // Only the address is kept. The group must outlive this record, as group_of and document read
  // its jobs, number and name through it.
  row.group = &group;
  // Must be read before the move on the next line, after which the id of skipped can no longer be
  // relied on.
  row.skipped = !skipped.id.empty();
  row.why = std::move(skipped);
  sources_.back().groups.push_back(std::move(row));
}

void run_report::group_failed() {
  if (!sources_.empty() && !sources_.back().groups.empty())
    sources_.back().groups.back().failed = true;
}

// Finds the group whose jobs list this picture name. The first match wins, and a name that no
// group lists falls to the last group asked. Null means that there is no source or no group yet.
// The pointer goes into a vector, so it holds only until another group or source is added.
run_report::group_row* run_report::group_of(const char* job_name) {
  if (sources_.empty()) return nullptr;
  std::vector<group_row>& groups = sources_.back().groups;
  for (group_row& row : groups)
    for (size_t j = 0; j < row.group->job_count; ++j)
      for (size_t p = 0; p < row.group->jobs[j].picture_count; ++p)
        if (std::strcmp(row.group->jobs[j].pictures[p], job_name) == 0) return &row;
  return groups.empty() ? nullptr : &groups.back();
}

void run_report::source_verified(verification checked) {
  if (sources_.empty()) return;
  sources_.back().verified = true;
  sources_.back().checked = std::move(checked);
}

// Turns the end of one picture into a row of its group. A picture that ends before any group was
// asked for is dropped.
void run_report::picture_ended(const picture_end& end) {
  group_row* group = group_of(end.name);
  if (group == nullptr) return;
  picture_record_row row;
  row.name = picture_file_name(end.name);
  row.outcome = end.outcome;
  // Taken before the outcome is looked at, so a failed picture names its game file too when that
  // is known.
  if (end.told != nullptr && end.told->game_file != nullptr) row.game_file = end.told->game_file;
  // One failed picture marks its whole group as failed. has_file stays false on this path, so the
  // document gives null for the path, the dimensions and the size.
  if (end.outcome == picture_outcome::failed) {
    group->failed = true;
    row.why = failure_reason(end.reason, end.reason_key);
  } else if (end.told != nullptr && end.told->path != nullptr) {
    const picture_event& told = *end.told;
    row.path = told.path;
    row.width = told.width;
    row.height = told.height;
    row.bits = told.bits;
    std::error_code ec;
    // With ec given, a missing file sets the error instead of throwing. The size returned is then
    // meaningless, and has_file keeps it out of the document.
    row.bytes = std::filesystem::file_size(platform_path(row.path), ec);
    row.has_file = !ec;
    // The hash is taken from the file on disk, so a kept picture gets one just as a written one
    // does. If the hashing fails the text is cleared, which leaves the picture out of SHA256SUMS
    // and gives null in the document.
    if (hash_ && !file_sha256(row.path, &row.sha256)) row.sha256.clear();
  }
  group->pictures.push_back(std::move(row));
}

// Charges a failure that belongs to no picture to the last group asked. As with source_failed, the
// first reason is kept.
void run_report::failure_unclaimed(std::string_view reason, const char* reason_key) {
  if (sources_.empty() || sources_.back().groups.empty()) return;
  group_row& group = sources_.back().groups.back();
  group.failed = true;
  if (group.why.id.empty()) group.why = failure_reason(reason, reason_key);
}

void run_report::noted(std::string_view text, const char* key, const char* game_file) {
  if (sources_.empty()) return;
  // The null pointers become empty strings, as a std::string cannot be made from null; document
  // turns an empty game_file back into null.
  sources_.back().notes.push_back(
      {{key != nullptr ? key : "", std::string(text)}, game_file != nullptr ? game_file : ""});
}

// Writes the rows in one pass, and the order of the calls is the order of the keys. Each key must
// be followed by exactly one value and each begin by its end. A value that is not known is written
// as null instead of leaving its key out, so scripts find the same keys each time; "verification"
// is the one exception.
std::string run_report::document(const run_facts& run) const {
  json_text json;
  json.begin_object();
  json.key("schema");
  json.string(kSchema);
  json.key("tool");
  json.begin_object();
  json.key("name");
  json.string("tesk-extract");
  json.key("version");
  json.string(build_version());
  json.key("revision");
  json.string_or_null(*build_revision() != '\0' ? build_revision() : nullptr);
  json.end_object();
  json.key("run");
  json.begin_object();
  json.key("format");
  json.string(run.format);
  json.key("groups");
  json.begin_array();
  for (unsigned number : run.groups) json.number(number);
  json.end_array();
  json.key("output");
  json.string(run.output);
  json.key("exit_status");
  json.number(static_cast<uint64_t>(run.exit_status));
  json.end_object();
  json.key("sources");
  json.begin_array();
  for (const source_row& source : sources_) {
    const bool opened = source.outcome == source_outcome::opened;
    // Only an opened source with a sector size has a track to describe. With a sector size of 0
    // the whole "track" value is null.
    const bool image = opened && source.facts.sector_size != 0;
    json.begin_object();
    json.key("source");
    json.string(source.shown);
    json.key("kind");
    json.string_or_null(source.facts.kind);
    json.key("container");
    if (source.facts.container != nullptr) {
      json.begin_object();
      json.key("kind");
      json.string(source.facts.container);
      json.key("path");
      json.string(source.facts.container_path);
      json.key("entry");
      json.string(source.facts.container_entry);
      json.end_object();
    } else {
      json.null();
    }
    json.key("outcome");
    json.string(outcome_name(source.outcome));
    json.key("reason");
    put_reason(json, source.why);
    json.key("track");
    if (image) {
      json.begin_object();
      json.key("number");
      json.null();
      json.key("mode");
      if (source.facts.mode != 0) {
        json.number(source.facts.mode);
      } else {
        json.null();
      }
      json.key("sector_size");
      json.number(source.facts.sector_size);
      json.key("first_sector");
      json.null();
      json.end_object();
    } else {
      json.null();
    }
    json.key("volume");
    // The flag decides, not the text: a volume whose name is empty comes out as an empty string,
    // and one that is absent as null.
    if (source.facts.has_volume) {
      json.string(source.facts.volume);
    } else {
      json.null();
    }
    json.key("output");
    json.string(source.folder);
    json.key("notes");
    json.begin_array();
    for (const source_row::note_row& note : source.notes) {
      json.begin_object();
      json.key("game_file");
      if (note.game_file.empty()) {
        json.null();
      } else {
        json.string(note.game_file);
      }
      json.key("reason");
      put_reason(json, note.what);
      json.end_object();
    }
    json.end_array();
    json.key("groups");
    json.begin_array();
    for (const group_row& group : source.groups) {
      json.begin_object();
      json.key("group");
      json.number(group.group->number);
      json.key("name");
      json.string(group.group->name);
      json.key("outcome");
      // Skipped is tested before failed, and "written" is what remains when neither is set. With
      // three pictures of which one failed, the group is "failed" while the other two still say
      // "written" or "kept".
      json.string(group.skipped ? "skipped" : group.failed ? "failed" : "written");
      json.key("reason");
      // May be null for a failed group, when the reasons stand with its pictures instead.
      put_reason(json, group.why);
      json.key("pictures");
      json.begin_array();
      for (const picture_record_row& picture : group.pictures) {
        json.begin_object();
        json.key("name");
        json.string(picture.name);
        json.key("game_file");
        json.string_or_null(picture.game_file.empty() ? nullptr : picture.game_file.c_str());
        json.key("outcome");
        json.string(outcome_name(picture.outcome));
        json.key("reason");
        put_reason(json, picture.why);
        // Without a file the numbers in the row are only defaults, so null is given in place of a
        // misleading 0.
        const auto number_or_null = [&](const char* name, uint64_t value) {
          json.key(name);
          if (picture.has_file) {
            json.number(value);
          } else {
            json.null();
          }
        };
        json.key("path");
        json.string_or_null(picture.has_file ? picture.path.c_str() : nullptr);
        number_or_null("width", picture.width);
        number_or_null("height", picture.height);
        number_or_null("bits", picture.bits);
        json.key("palette");
        // The number of colours that the depth allows, not of those used: 4 bits give 16 and 8
        // bits give 256. Deeper pictures, such as 24 bits, have no palette and get null.
        if (picture.has_file && picture.bits <= 8) {
          json.number(uint64_t{1} << picture.bits);
        } else {
          json.null();
        }
        number_or_null("bytes", picture.bytes);
        json.key("sha256");
        json.string_or_null(picture.sha256.empty() ? nullptr : picture.sha256.c_str());
        json.end_object();
      }
      json.end_array();
      json.end_object();
    }
    json.end_array();
    // The key is there only for a source that was checked, so its absence means that no check was
    // recorded.
    if (source.verified) {
      json.key("verification");
      put_verification(json, source.checked);
    }
    json.end_object();
  }
  json.end_array();
  json.end_object();
  return json.finish();
}

namespace {

// Writes text as the file at path, staged; false with *error when it cannot.
bool write_staged(const std::string& path, const std::string& text, int* error) {
  staged_file file;
  if (file.create(path.c_str()) != RES_OK) {
    *error = file.error();
    return false;
  }
  const staged_file::piece piece{text.data(), text.size()};
  // Only a commit that answers yes counts as success, and the error is read from the same
  // staged_file before it goes out of scope.
  if (!file.write(&piece, 1) || file.commit() != staged_file::committed::yes) {
    *error = file.error();
    return false;
  }
  return true;
}

}  // namespace

// Each line is the digest, two spaces and the bare file name, the form that sha256sum -c reads
// when run inside the folder. Without hashing every digest is empty and no file is written. The
// first failure ends the loop, so the folders after it get no list, while those before it keep
// theirs.
bool run_report::write_checksums(std::string* folder, int* error) const {
  for (const source_row& source : sources_) {
    std::string list;
    for (const group_row& group : source.groups)
      for (const picture_record_row& picture : group.pictures)
        if (!picture.sha256.empty()) list += picture.sha256 + "  " + picture.name + "\n";
    if (list.empty()) continue;
    if (!write_staged(path_join(source.folder, kChecksumsFile), list, error)) {
      *folder = source.folder;
      return false;
    }
  }
  return true;
}

std::vector<std::pair<std::string, std::string>> run_report::reason_list() {
  std::vector<std::pair<std::string, std::string>> list;
  // Reason ids run from 1 up to and including reason_count(), so the cast gives a valid id at each
  // step.
  for (size_t i = 1; i <= reason_count(); ++i) {
    const auto id = static_cast<reason_id>(i);
    list.emplace_back(reason_name(id), reason_english(id));
  }
  // Keeps one entry for each id: when an id comes up again, the text that was added first stays.
  // The order of the calls below therefore decides which text wins.
  const auto add = [&list](std::string id, std::string text) {
    for (const auto& [known, _] : list)
      if (known == id) return;
    list.emplace_back(std::move(id), std::move(text));
  };
  // The failure codes' names: those with a message of their own, then the
  // one of every other code.
  for (result_t code = RES_BAD_DRIVE; code >= RES_WRITE_FAILED; --code) {
    const code_message& m = code_message_of(code);
    // Compares addresses, not contents: a code without a message of its own gets the very entry
    // that RES_REPORTED has. Those are passed over here, and that entry is added once after the
    // loop.
    if (&m != &code_message_of(RES_REPORTED)) add(m.name, m.english);
  }
  add(code_message_of(RES_REPORTED).name, code_message_of(RES_REPORTED).english);
  for (const note_id& n : kNoteIds) add(n.id, note_english(n.text));
  return list;
}

bool write_report(const std::string& path, const std::string& document, int* error) {
  if (path != "-") return write_staged(path, document, error);
  // The flush is part of the check, as fwrite may only fill the buffer and an error such as a full
  // disk then shows up when it is emptied.
  if (std::fwrite(document.data(), 1, document.size(), stdout) != document.size() ||
      std::fflush(stdout) != 0) {
    *error = errno;
    return false;
  }
  return true;
}
