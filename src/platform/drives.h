// Drive letters: the host's own on Windows, mapped to folders elsewhere.
#pragma once

#include <string>

// Where drive letter L leads when TESK_DRIVE_<L> is unset: the drive root
// itself on Windows, /mnt/<l> elsewhere.
std::string platform_default_drive(char letter);

// True when drive letters are the host's own (Windows).
bool platform_has_drive_letters();
