// The language the user reads messages in.
#pragma once

// True for Japanese: when the first set of LC_ALL, LC_MESSAGES and LANG
// begins with "ja"; on Windows, with none of them set, when the user's
// interface language is Japanese.
bool platform_japanese_wanted();

// True when the host's own setting of the user's interface language (on
// Windows) is Japanese; false on hosts that have none beside the variables.
bool platform_interface_japanese();
