#include "platform/console_out.h"

#include <windows.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <new>

// A redirected stdout (file, pipe) gets the Shift_JIS bytes as they stand.
text_encoding platform_console_encoding() { return text_encoding::shift_jis; }

text_encoding platform_command_line_encoding() { return text_encoding::utf8; }

bool platform_write_console(bool to_err, const char* utf8, size_t length) {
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
}

size_t platform_err_terminal_columns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) == 0) return 0;
  const int width = info.srWindow.Right - info.srWindow.Left + 1;
  return width > 0 ? static_cast<size_t>(width) : 80;
}
