#include "platform/console_out.h"

#include <clocale>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>

#include <climits>
#include <memory>
#include <new>
#else
#include <langinfo.h>
#endif

bool platform_console_utf8() {
#if defined(_WIN32)
  // A redirected stdout (file, pipe) gets the Shift_JIS bytes as they stand.
  return false;
#else
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr) return false;
  return std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0;
#endif
}

bool platform_write_console(const char* utf8, size_t length) {
#if defined(_WIN32)
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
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
  std::fflush(stdout);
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
  (void)utf8;
  (void)length;
  return false;
#endif
}

void platform_write_out(const char* text, size_t length) {
  std::fwrite(text, 1, length, stdout);
  std::fflush(stdout);
}
