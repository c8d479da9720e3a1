// The few things that differ between hosts.
#pragma once

#include <string>

// True when the console (locale or output code page) expects UTF-8 text.
bool platform_console_utf8();

// Where drive letter L leads when TESK_DRIVE_<L> is unset: the drive root
// itself on Windows, /mnt/<l> elsewhere.
std::string platform_default_drive(char letter);

// True when drive letters are the host's own (Windows).
bool platform_has_drive_letters();
