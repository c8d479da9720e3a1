#include "platform/console_out.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#if defined(__APPLE__)
#include <xlocale.h>
#endif

bool platform_console_utf8() {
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
}

bool platform_command_line_utf8() { return platform_console_utf8(); }

// No console of its own: the bytes go through stdio.
bool platform_write_console(bool, const char*, size_t) { return false; }

size_t platform_err_terminal_columns() {
  if (isatty(STDERR_FILENO) == 0) return 0;
  struct winsize size {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}
