#include "platform/ui_language.h"

// The locale variables say it all.
bool platform_interface_japanese() { return false; }
