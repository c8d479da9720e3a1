// Console output where hosts differ: which encoding the console expects and
// how bytes reach it.
#pragma once

#include <cstddef>

// True when the bytes written to standard output should be UTF-8 (the
// locale's character set says so); false on Windows, where a console is
// written in UTF-16 and a file or pipe gets the Shift_JIS bytes.
bool platform_console_utf8();

// The same for the command line, whose every stream is one encoding: on
// Windows a file or pipe gets UTF-8 (a console UTF-16 as ever).
bool platform_command_line_utf8();

// When standard output (standard error when to_err) is a Windows console,
// writes the UTF-8 text to it as UTF-16, which the console shows whatever its
// code page, and returns true. Returns false, writing nothing, everywhere else.
bool platform_write_console(bool to_err, const char* utf8, size_t length);

// Writes bytes to standard output through stdio and flushes it (on Windows in
// text mode, so a file or pipe gets CR LF line ends). Returns 0, or the
// error number (os_error.h) of a failed write.
int platform_write_out(const char* text, size_t length);

// The same for standard error.
int platform_write_err(const char* text, size_t length);

// The width in columns of the terminal or console that standard error
// writes to; 0 when standard error is no terminal (a file, a pipe).
size_t platform_err_terminal_columns();
