// Runs started from the desktop: a source dropped on the program gets its
// pictures in a folder beside it, and the console window, which would close
// with the program, shows where the pictures went (or nothing of the kind
// when the run failed) and waits for Enter first.
#pragma once

#include <string>

// Notes the folder the pictures went into, as given (UTF-8; empty: the
// current folder), as the run's desktop folder (run_state().desktop_folder).
void desktop_set_output(const std::string& folder);

// The folder for the pictures of a source dropped on the program (UTF-8, as
// given): a folder beside it named after it, made here: disc1 for the image
// C:\discs\disc1.chd (or the playlist disc1.m3u), disc1-pictures for the
// folder C:\discs\disc1. Where that cannot be made, pictures\tesk-extract\disc1
// (pictures being the user's Pictures folder; skipped when empty). Where
// neither can, the folder beside it, whose failure the run then tells. Empty
// when the source is missing (its usage error is the run's).
std::string desktop_drop_folder(const std::string& source, const std::string& pictures);

// When the program is alone on its console: prints the noted folder's full
// path, if one was noted, and "Press Enter to close." (Japanese under a
// Japanese interface), and waits for a line of input. Does nothing
// otherwise. A folder that desktop_drop_folder made and that stayed empty
// is removed.
void desktop_end();
