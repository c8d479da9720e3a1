// The operating system's own words for a failure.
#pragma once

#include <string>
#include <system_error>

// The system's text (UTF-8, one line) for an error number as staged_file and
// the folder making keep it: errno here, GetLastError's code on Windows.
std::string os_error_text(int error);

// The error number of the last failed system call.
int os_last_error();

// The same for an error code of the standard library's file operations.
std::string os_error_text(const std::error_code& error);
