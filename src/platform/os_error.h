// The operating system's own words for a failure.
#pragma once

#include <string>
#include <system_error>

// The system's text (UTF-8, one line) for an error number as staged_file and
// the folder making keep it: errno here, GetLastError's code on Windows.
std::string os_error_text(int error);

// The error number of the last failed system call.
int os_last_error();

// Clears the error number, so that a call that fails without setting one
// can be told apart.
void os_clear_last_error();

// The error number of a write that failed without saying why.
int os_write_fault();

// True when error counts in the system's error numbers (os_error_text(int)):
// the system category's, and on POSIX the generic category's too.
bool os_error_is_system(const std::error_code& error);

// The same for an error code of the standard library's file operations.
std::string os_error_text(const std::error_code& error);
