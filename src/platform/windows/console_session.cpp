#include "platform/console_session.h"

#include <windows.h>

void platform_quiet_error_mode() { SetErrorMode(SEM_FAILCRITICALERRORS); }

bool platform_console_alone() {
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return false;
  // Input redirected: nobody is there to press Enter.
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}
