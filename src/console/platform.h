// The few things that differ between hosts.
#pragma once

#include <cstddef>
#include <string>

// True when the console (locale or output code page) expects UTF-8 text.
bool platform_console_utf8();

// Where drive letter L leads when TESK_DRIVE_<L> is unset: the drive root
// itself on Windows, /mnt/<l> elsewhere.
std::string platform_default_drive(char letter);

// True when drive letters are the host's own (Windows).
bool platform_has_drive_letters();

// Writes text to standard output and flushes it. A Windows console gets the
// bytes straight, past the C runtime, which may translate them through its own
// code page; everywhere else stdio writes them (on Windows in text mode, so a
// file or pipe gets CR LF line ends).
void platform_write_out(const char* text, size_t length);

// Lets the C library keep freed blocks for the next request: the jobs obtain
// and release buffers of the same sizes picture after picture, and reusing
// pages already touched costs far less than mapping fresh ones each time.
void platform_keep_freed_memory();
