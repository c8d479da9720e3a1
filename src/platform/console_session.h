// How the program was started, where hosts differ: alone on a console of its
// own (a double-click on Windows) or from a shell.
#pragma once

// Makes a missing disc in a drive a failed call that the program reports,
// not a system dialog that waits for the user (Windows); nothing elsewhere.
void platform_quiet_error_mode();

// True when the program is the only process on its console and reads its
// input from that console: started from the desktop (a double-click, an
// image dropped on it), so its window closes as soon as it ends. Never true
// outside Windows.
bool platform_console_alone();
