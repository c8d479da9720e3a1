// Drive letters: the host's own on Windows, mapped to folders elsewhere.
#pragma once

#include <filesystem>
#include <string>

// Where drive letter L leads when TESK_DRIVE_<L> is unset: the drive root
// itself on Windows, /mnt/<l> elsewhere.
std::string platform_default_drive(char letter);

// True when drive letters are the host's own (Windows).
bool platform_has_drive_letters();

// The path held by the environment variable name; an empty path when it is
// unset or empty. On Windows read in wide characters, so that any folder name
// survives whatever the ANSI code page.
std::filesystem::path platform_env_path(const char* name);
