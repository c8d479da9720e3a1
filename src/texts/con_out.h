// The one place where the tool's text reaches standard output.
//
// Texts are written in the source as UTF-8. A Windows console gets them in
// UTF-16; other output gets them in the encoding the locale's character set
// asks for (platform/console_out.h): unchanged as UTF-8, or as Shift_JIS or
// EUC-JP bytes; ASCII is the same in all. Names from outside (paths, a cue
// sheet's track names) are written as given, but quoted by con_quote when
// they hold what a terminal would obey.
#pragma once

#include <string>
#include <string_view>

#include "platform/console_out.h"

// printf-style output to standard output through the encoding conversion.
void con_printf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// What a piece of an output line is: the tool's own text, converted like the
// texts of con_printf; a name from outside (a path), or a line already made
// ready by con_own_text and con_name, written as given through con_name; or
// a text of the tool's that carries names within it (a failure's reason),
// converted and then quoted whole by con_name.
enum class piece_kind : unsigned char { own, given, carrying_names };

struct con_piece {
  const char* text;
  piece_kind kind;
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

// The tool's own UTF-8 text as con_printf writes it: converted to the
// output's encoding.
std::string con_own_text(std::string_view utf8);

// The name as it is to be written in the output's encoding: con_quote's.
std::string con_name(std::string_view name);

// The name unchanged when it holds no character that a terminal would obey
// or that is no text: the C0 controls (a line end among them), DEL, and with
// UTF-8 the C1 controls (U+0080 to U+009F) and bytes that are not UTF-8;
// with EUC-JP the C1 bytes, which no EUC-JP text holds. Otherwise the whole
// name in the ANSI-C quoting of the shells, $'...', as GNU ls quotes: \a \b
// \t \n \v \f \r, \\ and \' for themselves, every other such byte as three
// octal digits (\033), the rest as given. Pasted into a shell, it gives the
// name's bytes back.
std::string con_quote(std::string_view name, text_encoding encoding);

// Forces the output encoding (tests and tools).
void con_set_encoding(text_encoding encoding);

// Converts UTF-8 text to Shift_JIS (sjis.cpp); characters without a mapping pass as they are.
// Returns the number of bytes written to out (at most cap).
unsigned long con_to_sjis(const char* text, unsigned long length, char* out, unsigned long cap);

// The same to EUC-JP (sjis.cpp).
unsigned long con_to_euc(const char* text, unsigned long length, char* out, unsigned long cap);
