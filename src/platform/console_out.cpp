#include "platform/console_out.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#if defined(__APPLE__)
#include <xlocale.h>
#endif
#endif

bool platform_console_utf8() {
#if defined(_WIN32)
  // Only a console has an output code page; a redirected stdout (file, pipe)
  // gets the Shift_JIS bytes as they stand.
  DWORD mode = 0;
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  return GetConsoleMode(out, &mode) != 0 && GetConsoleOutputCP() == CP_UTF8;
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

void platform_write_out(const char* text, size_t length) {
#if defined(_WIN32)
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode) != 0) {
    // The console starts a new line at a bare line end; no CR is needed.
    std::fflush(stdout);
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
  std::fwrite(text, 1, length, stdout);
  std::fflush(stdout);
}
