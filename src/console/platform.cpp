#include "console/platform.h"

#include <cctype>
#include <clocale>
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

std::string platform_default_drive(char letter) {
  unsigned char c = static_cast<unsigned char>(letter);
#if defined(_WIN32)
  return std::string(1, static_cast<char>(std::toupper(c))) + ":\\";
#else
  return std::string("/mnt/") + static_cast<char>(std::tolower(c));
#endif
}

bool platform_has_drive_letters() {
#if defined(_WIN32)
  return true;
#else
  return false;
#endif
}
