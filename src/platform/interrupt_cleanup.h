// Removal of the temporary file in progress when the process is interrupted.
//
// While a name is held, every signal that would end the process (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2; on Windows the
// console's Ctrl-C, Ctrl-Break, close, logoff and shutdown events) removes
// that file, and the process then ends as that signal or event ends it.
// SIGXFSZ is ignored, so that a file past the size limit is a failed write.
// The handlers are installed at the first hold; signals that the process
// inherited as ignored stay ignored. One name is held at a time.
#pragma once

// Holds path, a file about to be created, for removal. A path longer than the
// holder's fixed room (4095 bytes; on Windows 32767 characters) is not held.
void interrupt_cleanup_hold(const char* path);

// Lets go of the name held: its file was renamed or removed.
void interrupt_cleanup_release();
