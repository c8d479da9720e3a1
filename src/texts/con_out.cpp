#include "texts/con_out.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/console_out.h"

namespace {

bool g_utf8 = false;
int g_out_error = 0;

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

// What steps aside while a text is written (the progress line), when set.
void (*g_aside_hide)() = nullptr;
void (*g_aside_restore)() = nullptr;

}  // namespace

void con_set_aside(void (*hide)(), void (*restore)()) {
  g_aside_hide = hide;
  g_aside_restore = restore;
}

void con_set_utf8(bool utf8) { g_utf8 = utf8; }

int con_out_error() { return g_out_error; }

void con_init() { g_utf8 = platform_console_utf8(); }

void con_init_command_line() { g_utf8 = platform_command_line_utf8(); }

std::string con_own_text(std::string_view utf8) {
  std::string text(utf8);
  if (!g_utf8) {
    // Shift_JIS never takes more bytes than UTF-8 for these characters.
    const unsigned long n = con_to_sjis(utf8.data(), static_cast<unsigned long>(utf8.size()),
                                        text.data(), static_cast<unsigned long>(text.size()));
    text.resize(n);
  }
  return text;
}

namespace {

// Steps the line set by con_set_aside aside while a text is written.
struct output_aside {
  output_aside() {
    if (g_aside_hide != nullptr) g_aside_hide();
  }
  ~output_aside() {
    if (g_aside_restore != nullptr) g_aside_restore();
  }
  output_aside(const output_aside&) = delete;
  output_aside& operator=(const output_aside&) = delete;
};

// Formats the text and writes it to standard error when to_err is true,
// otherwise to standard output.
void con_vprint(bool to_err, const char* format, va_list args) {
  output_aside aside;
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
  if (g_utf8) {
    write_bytes(to_err, text, size);
  } else {
    // Shift_JIS never takes more bytes than UTF-8 for these characters,
    // so the text is converted in place.
    char* converted = large ? large.get() : small;
    unsigned long n = con_to_sjis(text, static_cast<unsigned long>(size), converted,
                                  static_cast<unsigned long>(size));
    write_bytes(to_err, converted, n);
  }
}

}  // namespace

void con_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  con_vprint(false, format, args);
  va_end(args);
}

void con_write_pieces(bool to_err, const con_piece* pieces, unsigned count) {
  output_aside aside;
  size_t size = 0;
  for (unsigned i = 0; i < count; ++i) size += std::strlen(pieces[i].text);
  std::unique_ptr<char[]> line(new (std::nothrow) char[size + 1]);
  if (line == nullptr) return;
  size_t n = 0;
  // A Windows console takes the whole line itself, in UTF-16.
  for (unsigned i = 0; i < count; ++i) {
    const size_t length = std::strlen(pieces[i].text);
    std::memcpy(line.get() + n, pieces[i].text, length);
    n += length;
  }
  if (platform_write_console(to_err, line.get(), n)) return;
  n = 0;
  for (unsigned i = 0; i < count; ++i) {
    const size_t length = std::strlen(pieces[i].text);
    if (g_utf8 || pieces[i].as_given) {
      std::memcpy(line.get() + n, pieces[i].text, length);
      n += length;
    } else {
      n += con_to_sjis(pieces[i].text, static_cast<unsigned long>(length), line.get() + n,
                       static_cast<unsigned long>(size - n));
    }
  }
  write_bytes(to_err, line.get(), n);
}
