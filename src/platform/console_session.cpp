/*
 * Asks the system how the console is shared and sets how it treats critical errors.
 */
#include "platform/console_session.h"

#if defined(_WIN32)
#include <windows.h>
#endif

void platform_quiet_error_mode() {
#if defined(_WIN32)
  SetErrorMode(SEM_FAILCRITICALERRORS);
#endif
}

bool platform_console_alone() {
#if defined(_WIN32)
  DWORD processes[2];
  // A failed call gives 0, so it too counts as not alone.
  if (GetConsoleProcessList(processes, 2) != 1) return false;
  // Input redirected: nobody is there to press Enter.
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
#else
  return false;
#endif
}
