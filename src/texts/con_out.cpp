#include "texts/con_out.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "common/run_context.h"
#include "platform/console_out.h"

namespace {

text_encoding g_encoding = text_encoding::shift_jis;
int g_out_error = 0;

// The tool's own UTF-8 text in the output's encoding, written to out (at
// most cap bytes, which never needs more than the text's length: Shift_JIS
// and EUC-JP take two bytes where UTF-8 takes three). Returns the length.
unsigned long convert_own(const char* text, unsigned long length, char* out, unsigned long cap) {
  switch (g_encoding) {
    case text_encoding::shift_jis:
      return con_to_sjis(text, length, out, cap);
    case text_encoding::euc_jp:
      return con_to_euc(text, length, out, cap);
    case text_encoding::utf8:
      break;
  }
  const unsigned long n = length < cap ? length : cap;
  std::memmove(out, text, n);
  return n;
}

// Writes bytes to standard error when to_err is true, otherwise to standard
// output, keeping the first failure of standard output.
void write_bytes(bool to_err, const char* text, size_t length) {
  if (to_err) {
    platform_write_err(text, length);
    return;
  }
  const int error = platform_write_out(text, length);
  if (g_out_error == 0) g_out_error = error;
}

}  // namespace

void con_set_encoding(text_encoding encoding) { g_encoding = encoding; }

int con_out_error() { return g_out_error; }

void con_init() { g_encoding = platform_console_encoding(); }

void con_init_command_line() { g_encoding = platform_command_line_encoding(); }

std::string con_own_text(std::string_view utf8) {
  std::string text(utf8);
  text.resize(convert_own(utf8.data(), static_cast<unsigned long>(utf8.size()), text.data(),
                          static_cast<unsigned long>(text.size())));
  return text;
}

std::string con_name(std::string_view name) { return con_quote(name, g_encoding); }

namespace {

// Steps the run's output_aside (the progress line) aside while a text is written.
struct stepped_aside {
  stepped_aside() : aside(run_state().aside) {
    if (aside != nullptr) aside->hide();
  }
  ~stepped_aside() {
    if (aside != nullptr) aside->restore();
  }
  stepped_aside(const stepped_aside&) = delete;
  stepped_aside& operator=(const stepped_aside&) = delete;
  output_aside* aside;
};

// Formats the text and writes it to standard error when to_err is true,
// otherwise to standard output.
void con_vprint(bool to_err, const char* format, va_list args) {
  stepped_aside aside;
  char small[512];
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(small, sizeof small, format, args);
  if (length < 0) {
    va_end(again);
    return;
  }
  const size_t size = static_cast<size_t>(length);
  std::unique_ptr<char[]> large;
  const char* text = small;
  if (size >= sizeof small) {
    large.reset(new (std::nothrow) char[size + 1]);
    if (large == nullptr) {
      va_end(again);
      return;
    }
    std::vsnprintf(large.get(), size + 1, format, again);
    text = large.get();
  }
  va_end(again);
  // A Windows console takes the text itself, in UTF-16.
  if (platform_write_console(to_err, text, size)) return;
  // The text is converted in place: it never grows.
  char* converted = large ? large.get() : small;
  const unsigned long n = convert_own(text, static_cast<unsigned long>(size), converted,
                                      static_cast<unsigned long>(size));
  write_bytes(to_err, converted, n);
}

}  // namespace

void con_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  con_vprint(false, format, args);
  va_end(args);
}

namespace {

// The piece as the line holds it: in UTF-8 for a Windows console when
// console, otherwise in the output's encoding.
std::string piece_text(const con_piece& piece, bool console) {
  const text_encoding encoding = console ? text_encoding::utf8 : g_encoding;
  if (piece.kind == piece_kind::given) return con_quote(piece.text, encoding);
  const std::string own = console ? std::string(piece.text) : con_own_text(piece.text);
  return piece.kind == piece_kind::own ? own : con_quote(own, encoding);
}

// The pieces as one line.
std::string line_of(const con_piece* pieces, unsigned count, bool console) {
  std::string line;
  for (unsigned i = 0; i < count; ++i) line += piece_text(pieces[i], console);
  return line;
}

}  // namespace

void con_write_pieces(bool to_err, const con_piece* pieces, unsigned count) try {
  stepped_aside aside;
  // A Windows console takes the whole line itself, in UTF-16.
  const std::string console = line_of(pieces, count, true);
  if (platform_write_console(to_err, console.data(), console.size())) return;
  const std::string line = line_of(pieces, count, false);
  write_bytes(to_err, line.data(), line.size());
} catch (...) {
  // Without the memory for the line, nothing is written.
}
