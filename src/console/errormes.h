// The reporter: prints the message of a failure code once and turns it into -1.
#pragma once

#include "console/result_codes.h"

// Codes of -1 and above pass through unprinted. Every lower code prints
// "Error!  " and its message (label in place of %s) and gives -1.
result_t errormes(result_t code, const char* label);

// Prints "done > %s\n" with the path of a picture file just written.
void report_done(const char* path);
