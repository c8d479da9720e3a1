// The texts users read, in English and Japanese: the messages of the failure
// codes and the command line's notes (the disc layer's reasons are in
// reasons.h).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/result_codes.h"

// The command line's own notes, each in both languages.
enum class note {
  kept,                // the picture's file exists and was kept
  not_written,         // the picture failed with no reason held
  not_a_file,          // the picture's name is something other than a file
  not_on_disc,         // a group's first file is absent: detail is "N (NAME)"
  no_group,            // not one group on the source
  not_a_disc,          // the source is neither: detail is why, or empty
  damaged,             // the source is a damaged disc image: detail is the damage
  cannot_make_folder,  // detail is the system's reason
  no_such_disc,        // a playlist's line leads nowhere
  // Usage errors, with what the user gave in place of each %s.
  unknown_option,
  ambiguous_option,
  bad_groups,
  bad_format,
  needs_value,
  takes_no_value,
  empty_output,
  empty_report,
  no_sha256,  // --checksums in a build without SHA-256: detail is the package
  no_source,
  no_such_source,
  no_subfolder,
  shared_subfolder,
  into_source,
  over_source,
  playlist_unreadable,
  playlist_nested,
  playlist_empty,
  try_help,
  // Other lines of the command line's own.
  write_error,
  report_unwritten,     // the report (detail) cannot be written: then the system's reason
  checksums_unwritten,  // the folder's SHA256SUMS (detail) cannot be written: then the reason
  out_of_memory,
  // The last line of a run of several sources: sources read and failed,
  // pictures written, kept and failed.
  summary,
  // The end of a run from the desktop.
  press_enter,
  // A usage error: a source that names an entry inside an archive (%s).
  inside_archive,
  // Checking dumps: a source's line after "SOURCE: ", the game's name
  // quoted as a name from outside.
  verify_matches,        // the game
  verify_track_differs,  // the track's number, the game, the track's SHA-1
  verify_cue_differs,    // the game, the cue sheet's SHA-1
  verify_track_missing,  // the number of the game's track the source lacks, the game
  verify_not_in_dat,
  verify_unreadable,   // then ": " and the reason when there is one
  verify_not_checked,  // no dump of tracks (a folder, no disc): then ": " and why
  verify_intact,       // without a dat: all the image carries holds
  verify_damaged,      // without a dat: then ": " and what failed
  // Usage errors of --dat: its file (%s), then ": " and the reason.
  empty_dat,
  dat_unreadable,
  // A dat that is none: its file, its line, and one of the dat_* texts.
  dat_refused,
  dat_not_a_dat,
  dat_no_xml,  // the package
  dat_xml_malformed,
  dat_xml_entity,
  dat_out_of_place,
  dat_truncated,
  dat_bad_value,
  dat_syntax,
  dat_none_inside,
  dat_several_inside,
};

// The language of the texts from now on (English until set).
void texts_set_japanese(bool japanese);
bool texts_japanese();

// A failure code's message: the dialogue's Japanese text, what it puts
// between the text and the label, and the English text. Codes without a
// message of their own share one ("failed").
struct code_message {
  const char* japanese;
  const char* joiner;
  const char* english;
  const char* name;  // stable, the same in every language ("file_not_found")
};
const code_message& code_message_of(result_t code);

// The code message's text in the language of the texts.
const char* code_text(const code_message& message);

// The text of a note in the language of the texts.
const char* note_text(note text);
// The note's English text.
const char* note_english(note text);

// The note with each %s replaced by the next of args, the tool's words as
// con_own_text gives them and args as given: a line ready to be written as
// it stands.
std::string note_line(note text, std::initializer_list<std::string_view> args = {});
