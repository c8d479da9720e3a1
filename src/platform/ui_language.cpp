/*
 * Takes the first variable that is set: with LC_ALL "en_US" and LANG "ja_JP" the answer is false.
 */
#include "platform/ui_language.h"

#include <cstdlib>
#include <initializer_list>

bool platform_japanese_wanted() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value[0] == 'j' && value[1] == 'a';
  }
  return platform_interface_japanese();
}
