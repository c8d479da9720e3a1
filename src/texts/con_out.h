// The one place where the tool's text reaches standard output.
//
// Texts are written in the source as UTF-8. A Windows console gets them in
// UTF-16; other output gets them unchanged when the locale expects UTF-8 and
// as Shift_JIS bytes otherwise; ASCII is the same in all.
#pragma once

#include <string>
#include <string_view>

// printf-style output to standard output through the encoding conversion.
void con_printf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// A piece of one output line: the tool's own text, converted like the texts
// of con_printf, or a name the user gave (a path), written as it stands.
struct con_piece {
  const char* text;
  bool as_given;
};

// Writes the pieces as one line to standard error when to_err is true,
// otherwise to standard output.
void con_write_pieces(bool to_err, const con_piece* pieces, unsigned count);

// Decides the output encoding from the environment (the locale; on Windows
// a file or pipe always gets Shift_JIS). Called once by the process entry;
// without it output is Shift_JIS.
void con_init();

// The error number (os_error.h) of the first failed write to standard
// output, 0 when every write succeeded.
int con_out_error();

// The command line's output encoding from now on: that of con_init, but
// UTF-8 for a Windows file or pipe, so that one stream never mixes two.
void con_init_command_line();

// The tool's own UTF-8 text as con_printf writes it: converted to Shift_JIS
// unless the output is UTF-8.
std::string con_own_text(std::string_view utf8);

// Forces the output encoding (tests and tools).
void con_set_utf8(bool utf8);

// What is stepped aside while any text is written (hide before, restore
// after); nullptr for both clears it.
void con_set_aside(void (*hide)(), void (*restore)());

// Converts UTF-8 text to Shift_JIS (sjis.cpp); characters without a mapping pass as they are.
// Returns the number of bytes written to out (at most cap).
unsigned long con_to_sjis(const char* text, unsigned long length, char* out, unsigned long cap);
