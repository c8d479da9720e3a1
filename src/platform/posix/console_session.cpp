#include "platform/console_session.h"

// No error boxes to keep away, and no console of its own to keep open.
void platform_quiet_error_mode() {}

bool platform_console_alone() { return false; }
