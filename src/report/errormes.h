// The reporter: prints the message of a failure code once and turns it into -1.
//
// In the dialogue every message goes to standard output at once. In
// command-line mode (errormes_to_stderr) a failure is told as the reason of
// the picture in hand (common/picture_event.h), and the picture's own line on
// standard error names it: "tesk-extract: SOURCE: PICTURE: FILE: message".
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/reason.h"
#include "common/result_codes.h"
#include "texts/messages.h"

// Codes of -1 and above pass through unprinted. Every lower code prints
// "Error!  " and its message (label in place of %s) and gives -1; in
// command-line mode the message is told as the picture's failure instead.
result_t errormes(result_t code, const char* label);

// Command-line mode: tells the failure of the game file file (a logical
// path) as errormes would, with the text of detail (the damage found) in
// place of the code's message when it is not none. The dialogue prints
// nothing here.
void errormes_hold(result_t code, const char* file, const reason& detail = reason());
// The same with text (a note's, already in the language of the texts) as
// the detail, held as it stands, and key its stable name (the code's when
// nullptr).
void errormes_hold(result_t code, const char* file, const char* text, const char* key = nullptr);

// Command-line mode: tells the failure code with the system's reason
// (os_error.h). Returns -1.
result_t errormes_system(result_t code, int os_error);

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

// "tesk-extract: SOURCE: FILE: text", text being the note and then ": detail" when detail
// is not empty; no FILE part when file is nullptr.
void report_note(const char* file, note text, const std::string& detail = std::string());

// Command-line mode: "tesk-extract: SOURCE: FILE: text" with the reason's
// text (a sector mended on the way); no FILE part when file is nullptr. The
// dialogue prints nothing here.
void report_reason_note(const char* file, const reason& r);

// "tesk-extract: SOURCE: PICTURE: reason", or the note not_written when reason is empty.
void report_picture_failed(const char* picture, const std::string& reason);

// The language of the messages from now on (set by errormes_to_stderr too).
void errormes_set_japanese(bool japanese);
