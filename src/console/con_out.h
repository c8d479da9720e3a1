// The one place where the tool's text reaches standard output.
//
// Texts are written in the source as UTF-8. A Windows console gets them in
// UTF-16; other output gets them unchanged when the locale expects UTF-8 and
// as Shift_JIS bytes otherwise; ASCII is the same in all.
#pragma once

// printf-style output to standard output through the encoding conversion.
void con_printf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Decides the output encoding from the environment (the locale; on Windows
// a file or pipe always gets Shift_JIS). Called once by the process entry; without it output is
// Shift_JIS.
void con_init();

// Forces the output encoding (tests and tools).
void con_set_utf8(bool utf8);

// Converts UTF-8 text to Shift_JIS; characters without a mapping pass as they are.
// Returns the number of bytes written to out (at most cap).
unsigned long con_to_sjis(const char* text, unsigned long length, char* out, unsigned long cap);
