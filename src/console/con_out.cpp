/*
 * Sends text to standard output or standard error in the encoding its receiver needs. Each text is
 * first built whole in memory as UTF-8 and offered to platform_write_console; if that declines,
 * the bytes go out through write_bytes, unchanged when g_utf8 is set and otherwise converted by
 * con_to_sjis. con_init should run before the first output, since g_utf8 starts false and text
 * would be converted until then. A text that cannot be formatted or given memory is dropped
 * without a report.
 */
#include "console/con_out.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/console_out.h"

namespace {

bool g_utf8 = false;
// Zero until a write to standard output fails; it is not reset afterwards. Failures on standard
// error are not recorded.
int g_out_error = 0;

// Writes bytes to standard error when to_err is true, otherwise to standard
// output, keeping the first failure of standard output.
void write_bytes(bool to_err, const char* text, size_t length) {
  if (to_err) {
    platform_write_err(text, length);
    return;
  }
  const int error = platform_write_out(text, length);
  // A later success or a different error must not hide the first failure, which con_out_error
  // reports.
  if (g_out_error == 0) g_out_error = error;
}

struct sjis_pair {
  uint16_t code_point;
  uint8_t lead;
  uint8_t trail;
};

// Every non-ASCII character of the tool's texts, sorted by code point.
constexpr sjis_pair kSjis[] = {
    {0x3002, 0x81, 0x42}, {0x3042, 0x82, 0xA0}, {0x3044, 0x82, 0xA2}, {0x3048, 0x82, 0xA6},
    {0x304B, 0x82, 0xA9}, {0x304C, 0x82, 0xAA}, {0x304D, 0x82, 0xAB}, {0x304F, 0x82, 0xAD},
    {0x3053, 0x82, 0xB1}, {0x3055, 0x82, 0xB3}, {0x3057, 0x82, 0xB5}, {0x3059, 0x82, 0xB7},
    {0x305B, 0x82, 0xB9}, {0x305F, 0x82, 0xBD}, {0x3063, 0x82, 0xC1}, {0x3064, 0x82, 0xC2},
    {0x3066, 0x82, 0xC4}, {0x3067, 0x82, 0xC5}, {0x306A, 0x82, 0xC8}, {0x306B, 0x82, 0xC9},
    {0x306E, 0x82, 0xCC}, {0x306F, 0x82, 0xCD}, {0x307E, 0x82, 0xDC}, {0x307F, 0x82, 0xDD},
    {0x308A, 0x82, 0xE8}, {0x308B, 0x82, 0xE9}, {0x308C, 0x82, 0xEA}, {0x3092, 0x82, 0xF0},
    {0x3093, 0x82, 0xF1}, {0x30A1, 0x83, 0x40}, {0x30A3, 0x83, 0x42}, {0x30A4, 0x83, 0x43},
    {0x30A9, 0x83, 0x48}, {0x30AB, 0x83, 0x4A}, {0x30AF, 0x83, 0x4E}, {0x30B2, 0x83, 0x51},
    {0x30B7, 0x83, 0x56}, {0x30B9, 0x83, 0x58}, {0x30BF, 0x83, 0x5E}, {0x30C0, 0x83, 0x5F},
    {0x30C6, 0x83, 0x65}, {0x30C7, 0x83, 0x66}, {0x30C8, 0x83, 0x67}, {0x30C9, 0x83, 0x68},
    {0x30CB, 0x83, 0x6A}, {0x30D5, 0x83, 0x74}, {0x30D6, 0x83, 0x75}, {0x30E0, 0x83, 0x80},
    {0x30E1, 0x83, 0x81}, {0x30E2, 0x83, 0x82}, {0x30E5, 0x83, 0x85}, {0x30E9, 0x83, 0x89},
    {0x30EA, 0x83, 0x8A}, {0x30EB, 0x83, 0x8B}, {0x30EC, 0x83, 0x8C}, {0x30F3, 0x83, 0x93},
    {0x30FC, 0x81, 0x5B}, {0x4E0B, 0x89, 0xBA}, {0x4E0D, 0x95, 0x73}, {0x4E86, 0x97, 0xB9},
    {0x4F4D, 0x88, 0xCA}, {0x4FDD, 0x95, 0xDB}, {0x50CF, 0x91, 0x9C}, {0x5165, 0x93, 0xFC},
    {0x51FA, 0x8F, 0x6F}, {0x529B, 0x97, 0xCD}, {0x52B9, 0x8C, 0xF8}, {0x53C2, 0x8E, 0x51},
    {0x53F7, 0x8D, 0x86}, {0x540D, 0x96, 0xBC}, {0x57DF, 0x88, 0xE6}, {0x5931, 0x8E, 0xB8},
    {0x5BFE, 0x91, 0xCE}, {0x5F15, 0x88, 0xF8}, {0x5FDC, 0x89, 0x9E}, {0x6557, 0x94, 0x73},
    {0x6570, 0x90, 0x94}, {0x66F8, 0x8F, 0x91}, {0x66FF, 0x91, 0xD6}, {0x6B63, 0x90, 0xB3},
    {0x7121, 0x96, 0xB3}, {0x7167, 0x8F, 0xC6}, {0x753B, 0x89, 0xE6}, {0x756A, 0x94, 0xD4},
    {0x78BA, 0x8A, 0x6D}, {0x7D42, 0x8F, 0x49}, {0x7F6E, 0x92, 0x75}, {0x898B, 0x8C, 0xA9},
    {0x8AAD, 0x93, 0xC7}, {0x8D85, 0x92, 0xB4}, {0x8FBC, 0x8D, 0x9E}, {0x975E, 0x94, 0xF1},
    {0x9818, 0x97, 0xCC},
};

// Binary search over the half-open range from low to high. It depends on the table's order: an
// entry added out of place may not be found, and its character would then go out as UTF-8.
const sjis_pair* find_sjis(uint32_t code_point) {
  size_t low = 0;
  size_t high = sizeof kSjis / sizeof kSjis[0];
  while (low < high) {
    size_t mid = (low + high) / 2;
    if (kSjis[mid].code_point == code_point) return &kSjis[mid];
    if (kSjis[mid].code_point < code_point) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return nullptr;
}

}  // namespace

// Returns the number of bytes written, without a terminator. out may be the same buffer as text,
// because three bytes read give two written and other bytes are copied one for one, so writing
// does not overtake reading.
unsigned long con_to_sjis(const char* text, unsigned long length, char* out, unsigned long cap) {
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  unsigned long i = 0;
  unsigned long n = 0;
  while (i < length && n < cap) {
    // Three-byte UTF-8 sequences cover every character of the table.
    if (in[i] >= 0xE0 && in[i] < 0xF0 && i + 2 < length && (in[i + 1] & 0xC0) == 0x80 &&
        (in[i + 2] & 0xC0) == 0x80) {
      // The bytes E3 81 82 give 0x3000, 0x40 and 2, together 0x3042, which the table maps to 82
      // A0.
      uint32_t cp = (uint32_t{in[i]} & 0x0F) << 12 | (uint32_t{in[i + 1]} & 0x3F) << 6 |
                    (uint32_t{in[i + 2]} & 0x3F);
      const sjis_pair* p = find_sjis(cp);
      // The callers here pass a cap no smaller than the input, so there is room for both bytes of
      // a pair.
      if (p != nullptr && n + 2 <= cap) {
        out[n++] = static_cast<char>(p->lead);
        out[n++] = static_cast<char>(p->trail);
        i += 3;
        continue;
      }
    }
    // ASCII passes through here, and so do characters missing from the table and broken or cut-off
    // sequences, byte by byte.
    out[n++] = text[i++];
  }
  return n;
}

// Overrides what con_init found; a later con_init would replace this setting again.
void con_set_utf8(bool utf8) { g_utf8 = utf8; }

int con_out_error() { return g_out_error; }

void con_init() { g_utf8 = platform_console_utf8(); }

namespace {

// Formats the text and writes it to standard error when to_err is true,
// otherwise to standard output.
void con_vprint(bool to_err, const char* format, va_list args) {
  char small[512];
  va_list again;
  // The first vsnprintf uses up args, so formatting a second time for a long text needs its own
  // copy. Every way out must end that copy.
  va_copy(again, args);
  int length = std::vsnprintf(small, sizeof small, format, args);
  if (length < 0) {
    va_end(again);
    return;
  }
  const size_t size = static_cast<size_t>(length);
  std::unique_ptr<char[]> large;
  const char* text = small;
  // The length excludes the terminator: 511 characters still fit in small, while 512 would be cut
  // and are formatted again on the heap.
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

void con_eprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  con_vprint(true, format, args);
  va_end(args);
}

// Joins the pieces so that a line goes out in a single write. The texts are not format strings, so
// a percent sign in them is printed as it is.
void con_write_pieces(bool to_err, const con_piece* pieces, unsigned count) {
  size_t size = 0;
  for (unsigned i = 0; i < count; ++i) size += std::strlen(pieces[i].text);
  // The extra byte keeps the size above zero even without pieces; no terminator is stored, as the
  // length is passed along.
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
  // The console declined, so the line is built again from the start, this time choosing the
  // encoding piece by piece.
  n = 0;
  for (unsigned i = 0; i < count; ++i) {
    const size_t length = std::strlen(pieces[i].text);
    // A piece marked as_given keeps its bytes even when its neighbours are converted, so one line
    // may mix encodings. That is why the joined line cannot be converted as a whole.
    if (g_utf8 || pieces[i].as_given) {
      std::memcpy(line.get() + n, pieces[i].text, length);
      n += length;
    } else {
      // No piece grows in conversion, so size - n always covers at least the pieces still to come.
      n += con_to_sjis(pieces[i].text, static_cast<unsigned long>(length), line.get() + n,
                       static_cast<unsigned long>(size - n));
    }
  }
  write_bytes(to_err, line.get(), n);
}
