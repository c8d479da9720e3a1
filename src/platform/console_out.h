// Console output where hosts differ: which encoding the console expects and
// how bytes reach it.
#pragma once

#include <cstddef>

// True when the console (locale or output code page) expects UTF-8 text.
bool platform_console_utf8();

// Writes text to standard output and flushes it. A Windows console gets the
// bytes straight, past the C runtime, which may translate them through its own
// code page; everywhere else stdio writes them (on Windows in text mode, so a
// file or pipe gets CR LF line ends).
void platform_write_out(const char* text, size_t length);

// The same for standard error.
void platform_write_err(const char* text, size_t length);
