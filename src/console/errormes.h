// The reporter: prints the message of a failure code once and turns it into -1.
//
// In the dialogue every message goes to standard output at once. In
// command-line mode (errormes_to_stderr) a failure is held as the reason of
// the picture being built, and the picture's own line on standard error
// names it: "SOURCE: PICTURE: FILE: message".
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/result_codes.h"

// Codes of -1 and above pass through unprinted. Every lower code prints
// "Error!  " and its message (label in place of %s) and gives -1; in
// command-line mode the message is held instead.
result_t errormes(result_t code, const char* label);

// Command-line mode: holds the failure of the game file file (a logical
// path) as errormes would, with detail (the damage found, or nullptr) in
// place of the code's message when given. The dialogue prints nothing here.
void errormes_hold(result_t code, const char* file, const char* detail = nullptr);

// Command-line mode: holds the failure code with the system's reason
// (os_error.h). Returns -1.
result_t errormes_system(result_t code, int os_error);

// The failure held since the last call ("SAVE.SCB: file not found"), which
// is let go; empty when none.
std::string errormes_take_held();

// The game file in hand (a logical path), or empty.
std::string errormes_file();

// Sets aside the failure held and the game file in hand, with file in hand
// meanwhile, and puts them back when it ends: the end of a picture handed
// over earlier, told after later ones were begun, is reported as in its own
// time.
class reporter_aside {
public:
  explicit reporter_aside(const std::string& file);
  ~reporter_aside();
  reporter_aside(const reporter_aside&) = delete;
  reporter_aside& operator=(const reporter_aside&) = delete;

private:
  std::string held_;
  std::string file_;
};

// Prints "done > %s\n" with the path of a picture file just written (nothing
// when quiet).
void report_done(const char* path);

// Command-line mode, English messages unless japanese.
void errormes_to_stderr(bool japanese);
// No done lines from now on.
void report_set_quiet(bool quiet);
// The source that messages name, as the user gave it.
void errormes_set_source(const char* source);
// The game file (a logical path: its drive root is left out) in hand, named
// by messages whose label names no file.
void errormes_set_file(const char* name);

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
  // Usage errors, with what the user gave in place of each %s.
  unknown_option,
  ambiguous_option,
  bad_groups,
  bad_format,
  needs_value,
  takes_no_value,
  empty_output,
  no_source,
  no_such_source,
  no_subfolder,
  shared_subfolder,
  into_source,
  playlist_unreadable,
  playlist_nested,
  playlist_empty,
  try_help,
  // Other lines of the command line's own.
  write_error,
  out_of_memory,
  help,
  reason,  // rows of the disc layer's reasons (reason_text)
};

// "SOURCE: FILE: text", text being the note and then ": detail" when detail
// is not empty; no FILE part when file is nullptr.
void report_note(const char* file, note text, const std::string& detail = std::string());

// "SOURCE: PICTURE: reason", or the note not_written when reason is empty.
void report_picture_failed(const char* picture, const std::string& reason);

// The text of a note in the language of the messages.
const char* note_text(note text);

// A reason the disc layer gives (English text) in the language of the
// messages: English unchanged; Japanese from the row whose English pattern
// matches, its parts put back (each a reason in turn, or a name or number as
// given), a text of parts joined by ": " part by part, and an unknown text
// unchanged. With for_console the tool's words come as con_own_text gives
// them, ready to be written as they stand.
std::string reason_text(std::string_view english, bool for_console = false);

// The pattern of the index-th reason row in the language of the messages;
// nullptr past the last.
const char* reason_pattern(size_t index);

// The language of the messages from now on (set by errormes_to_stderr too).
void errormes_set_japanese(bool japanese);

// The note with each %s replaced by the next of args, the tool's words as
// con_own_text gives them and args as given: a line ready to be written as
// it stands.
std::string note_line(note text, std::initializer_list<std::string_view> args = {});
