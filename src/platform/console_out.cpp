#include "platform/console_out.h"

#include <clocale>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <langinfo.h>
#endif

bool platform_console_utf8() {
#if defined(_WIN32)
  // Only a console has an output code page; a redirected stdout (file, pipe)
  // gets the Shift_JIS bytes as they stand.
  DWORD mode = 0;
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  return GetConsoleMode(out, &mode) != 0 && GetConsoleOutputCP() == CP_UTF8;
#else
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr) return false;
  return std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0;
#endif
}

namespace {

void write_stream(std::FILE* stream, [[maybe_unused]] int which, const char* text, size_t length) {
#if defined(_WIN32)
  HANDLE out = GetStdHandle(which == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode) != 0) {
    // The console starts a new line at a bare line end; no CR is needed.
    std::fflush(stream);
    while (length > 0) {
      DWORD chunk = length > 0x10000 ? 0x10000 : static_cast<DWORD>(length);
      DWORD written = 0;
      if (WriteFile(out, text, chunk, &written, nullptr) == 0 || written == 0) return;
      text += written;
      length -= written;
    }
    return;
  }
#endif
  std::fwrite(text, 1, length, stream);
  std::fflush(stream);
}

}  // namespace

void platform_write_out(const char* text, size_t length) { write_stream(stdout, 1, text, length); }

void platform_write_err(const char* text, size_t length) { write_stream(stderr, 2, text, length); }
