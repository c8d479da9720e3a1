// The reporter: prints the message of a failure code once and turns it into -1.
//
// In the dialogue every message goes to standard output. In command-line mode
// (errormes_to_stderr) each goes to standard error as one line that names the
// source and the file in hand: "SOURCE: FILE: message".
#pragma once

#include "console/result_codes.h"

// Codes of -1 and above pass through unprinted. Every lower code prints
// "Error!  " and its message (label in place of %s) and gives -1.
result_t errormes(result_t code, const char* label);

// Prints "done > %s\n" with the path of a picture file just written (nothing
// when quiet).
void report_done(const char* path);

// Command-line mode, English messages unless japanese.
void errormes_to_stderr(bool japanese);
// No done lines from now on.
void report_set_quiet(bool quiet);
// The source that messages name, as the user gave it.
void errormes_set_source(const char* source);
// The game file (a logical path: its drive root is left out) or picture in
// hand, named by messages whose label names no file.
void errormes_set_file(const char* name);
// Failure messages printed so far.
unsigned long errormes_count();
// "SOURCE: FILE: text" on standard error; no FILE part when file is nullptr.
// Not counted as a failure message.
void report_note(const char* file, const char* text);
// Command-line mode: "SOURCE: FILE: damage" on standard error, for a game
// file in hand that a damaged source keeps from being read; counted as a
// failure message. The dialogue prints nothing: its read failure follows.
void report_damage(const char* damage);
