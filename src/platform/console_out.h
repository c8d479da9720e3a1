// Console output where hosts differ: which encoding the console expects and
// how bytes reach it.
#pragma once

#include <cstddef>

// The encodings the tool writes its texts in.
enum class text_encoding { utf8, shift_jis, euc_jp };

// The encoding of the bytes written to standard output and standard error.
// On POSIX hosts the locale's character set, told by the first set of
// LC_ALL, LC_CTYPE and LANG: UTF-8 with none set, under C or POSIX and for
// every character set but Shift_JIS (SJIS, Shift_JIS, CP932, PCK) and EUC-JP
// (eucJP, ujis), which the locale's name tells even where that locale is
// not installed. On Windows, where a console is written in UTF-16, a file or
// pipe gets the Shift_JIS bytes. Decided once; later calls give the same.
text_encoding platform_console_encoding();

// The same for the command line, whose every stream is one encoding: on
// Windows a file or pipe gets UTF-8 (a console UTF-16 as ever).
text_encoding platform_command_line_encoding();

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
