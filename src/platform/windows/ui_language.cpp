/*
 * Tells whether the user's Windows interface language is Japanese, whatever its regional variant.
 */
#include "platform/ui_language.h"

#include <windows.h>

bool platform_interface_japanese() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}
