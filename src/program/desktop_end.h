// The end of a run started from the desktop: the console window would close
// with the program, so the program shows where the pictures went and waits
// for Enter first.
#pragma once

#include <string>

// Notes the folder the pictures go into, as given (UTF-8; empty: the current
// folder), as the run's desktop folder (run_state().desktop_folder).
void desktop_set_output(const std::string& folder);

// When the program is alone on its console: prints the noted folder's full
// path, if one was noted, and "Press Enter to close.", and waits for a line
// of input. Does nothing otherwise.
void desktop_end();
