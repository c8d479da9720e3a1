/*
 * Looks up the user's language afresh on each call, environment first.
 */
#include "platform/ui_language.h"

#include <cstdlib>
#include <initializer_list>

#if defined(_WIN32)
#include <windows.h>
#endif

bool platform_japanese_wanted() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // The first non-empty value decides alone: LC_ALL=C with LANG=ja_JP gives false.
    if (value != nullptr && *value != '\0') return value[0] == 'j' && value[1] == 'a';
  }
#if defined(_WIN32)
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
#else
  return false;
#endif
}
