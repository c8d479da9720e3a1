#include "platform/console_out.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#if defined(__APPLE__)
#include <xlocale.h>
#endif

#include "common/ascii.h"

namespace {

// A character set's name folded for matching: lower case ASCII, without the
// '-' and '_' that its spellings differ by ("Shift_JIS", "shiftjis").
std::string folded_charset(const char* name, const char* end) {
  std::string folded;
  for (const char* c = name; c != end && *c != '\0'; ++c) {
    if (*c != '-' && *c != '_') folded += ascii_lower(*c);
  }
  return folded;
}

// The encoding a folded character set's name tells; false when it tells
// none of the three.
bool encoding_of_charset(const std::string& charset, text_encoding* encoding) {
  if (charset == "utf8") return *encoding = text_encoding::utf8, true;
  for (const char* name : {"sjis", "shiftjis", "cp932", "pck", "windows31j", "mskanji"}) {
    if (charset == name) return *encoding = text_encoding::shift_jis, true;
  }
  for (const char* name : {"eucjp", "ujis"}) {
    if (charset == name) return *encoding = text_encoding::euc_jp, true;
  }
  return false;
}

// The encoding for the locale named as the character type's: by the
// character set in its name (language_TERRITORY.charset@modifier), which
// needs no locale loaded and holds where the locale is not installed; for a
// name without one, by the character set of the locale loaded (its
// character type alone). UTF-8 for none, C, POSIX and anything else.
text_encoding encoding_of_locale(const char* name) {
  text_encoding encoding = text_encoding::utf8;
  if (name == nullptr || *name == '\0') return encoding;
  const std::string locale(name);
  if (locale == "C" || locale == "POSIX") return encoding;
  const size_t dot = locale.find('.');
  const size_t at = locale.find('@');
  if (dot != std::string::npos && (at == std::string::npos || dot < at)) {
    const char* charset = locale.c_str() + dot + 1;
    encoding_of_charset(
        folded_charset(charset, at == std::string::npos ? nullptr : locale.c_str() + at),
        &encoding);
    return encoding;
  }
  // The process itself stays in the C locale, so that nothing else (such as
  // the matching of file names) follows the user's locale.
  const locale_t loaded = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
  if (loaded == static_cast<locale_t>(0)) return encoding;
  const char* codeset = nl_langinfo_l(CODESET, loaded);
  if (codeset != nullptr) encoding_of_charset(folded_charset(codeset, nullptr), &encoding);
  freelocale(loaded);
  return encoding;
}

// The first set of the variables, as setlocale takes the character type's.
const char* character_type_locale() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return nullptr;
}

}  // namespace

text_encoding platform_console_encoding() {
  static const text_encoding encoding = encoding_of_locale(character_type_locale());
  return encoding;
}

text_encoding platform_command_line_encoding() { return platform_console_encoding(); }

// No console of its own: the bytes go through stdio.
bool platform_write_console(bool, const char*, size_t) { return false; }

size_t platform_err_terminal_columns() {
  if (isatty(STDERR_FILENO) == 0) return 0;
  struct winsize size {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}
