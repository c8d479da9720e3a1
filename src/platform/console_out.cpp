#include "platform/console_out.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/os_error.h"

#if defined(_WIN32)
#include <windows.h>

#include <climits>
#include <memory>
#include <new>
#else
#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <xlocale.h>
#endif
#endif

bool platform_console_utf8() {
#if defined(_WIN32)
  // A redirected stdout (file, pipe) gets the Shift_JIS bytes as they stand.
  return false;
#else
  // The user's locale is loaded on the side and asked for its character set;
  // the process itself stays in the C locale, so that nothing else (such as
  // the matching of file names) follows the user's locale. A locale that
  // cannot be loaded counts as none.
  const locale_t user = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return false;
  const char* codeset = nl_langinfo_l(CODESET, user);
  const bool utf8 = codeset != nullptr &&
                    (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  freelocale(user);
  return utf8;
#endif
}

bool platform_command_line_utf8() {
#if defined(_WIN32)
  return true;
#else
  return platform_console_utf8();
#endif
}

bool platform_write_console(bool to_err, const char* utf8, size_t length) {
#if defined(_WIN32)
  HANDLE out = GetStdHandle(to_err ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode) == 0) return false;
  // The texts are short; UTF-16 never needs more units than UTF-8 has bytes.
  constexpr size_t kSmall = 512;
  wchar_t small[kSmall];
  std::unique_ptr<wchar_t[]> large;
  wchar_t* wide = small;
  if (length > kSmall) {
    large.reset(new (std::nothrow) wchar_t[length]);
    if (large == nullptr) return true;
    wide = large.get();
  }
  int units = 0;
  if (length > 0 && length <= INT_MAX)
    units = MultiByteToWideChar(CP_UTF8, 0, utf8, static_cast<int>(length), wide,
                                static_cast<int>(length));
  // The console starts a new line at a bare line end; no CR is needed.
  std::fflush(to_err ? stderr : stdout);
  const wchar_t* next = wide;
  DWORD left = units > 0 ? static_cast<DWORD>(units) : 0;
  while (left > 0) {
    const DWORD chunk = left > 0x4000 ? 0x4000 : left;
    DWORD written = 0;
    if (WriteConsoleW(out, next, chunk, &written, nullptr) == 0 || written == 0) break;
    next += written;
    left -= written;
  }
  return true;
#else
  (void)to_err;
  (void)utf8;
  (void)length;
  return false;
#endif
}

namespace {

int write_stream(std::FILE* stream, const char* text, size_t length) {
#if defined(_WIN32)
  SetLastError(0);
#endif
  errno = 0;
  const bool written = std::fwrite(text, 1, length, stream) == length;
  if (std::fflush(stream) == 0 && written) return 0;
  const int error = os_last_error();
  std::clearerr(stream);
#if defined(_WIN32)
  return error != 0 ? error : ERROR_WRITE_FAULT;
#else
  return error != 0 ? error : EIO;
#endif
}

}  // namespace

int platform_write_out(const char* text, size_t length) {
  return write_stream(stdout, text, length);
}

int platform_write_err(const char* text, size_t length) {
  return write_stream(stderr, text, length);
}

size_t platform_err_terminal_columns() {
#if defined(_WIN32)
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) == 0) return 0;
  const int width = info.srWindow.Right - info.srWindow.Left + 1;
  return width > 0 ? static_cast<size_t>(width) : 80;
#else
  if (isatty(STDERR_FILENO) == 0) return 0;
  struct winsize size {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
#endif
}
