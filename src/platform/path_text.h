// Paths as the tool's narrow strings spell them. A narrow path or file name
// inside the tool is UTF-8 on Windows (the file system's wide names converted
// here and nowhere else) and the host's own bytes elsewhere.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// The path that the narrow text names.
std::filesystem::path platform_path(std::string_view text);

// The narrow text of a path (for a file name: what name matching compares).
std::string platform_path_text(const std::filesystem::path& path);

// The separator the host's users write between folders and files.
extern const char kPathSeparator;

// True for the characters that end a folder name in a path the user typed.
bool is_path_separator(char c);

// The length of the drive that text begins with ("Q:" on Windows: 2); 0 for
// none, and always 0 on hosts without drive letters.
size_t drive_prefix_length(std::string_view text);

// True when text is a drive and nothing more ("Q:" on Windows).
bool is_bare_drive(std::string_view text);

// Where the last component of the narrow path text begins: just past its
// last separator (on Windows also past a drive such as "Q:"), 0 for none.
size_t path_name_start(std::string_view text);

// text with every separator the host's users may write spelt as
// kPathSeparator (on Windows a slash becomes a backslash); unchanged elsewhere.
std::string host_separators(std::string text);

// folder and name joined by the host's separator; name alone when folder is
// empty, and no second separator when folder ends in one.
std::string path_join(std::string_view folder, std::string_view name);

// True when the host's file system takes the two names (UTF-8) for one:
// on Windows case-insensitively over all of Unicode, trailing dots and blanks
// dropped; elsewhere the same but for the case of ASCII letters.
bool same_file_name(std::string_view a, std::string_view b);

// A key of the name for sorting or hashing: two names that same_file_name
// takes for one have one key (names with one key may still differ). Elsewhere
// than on Windows the key is exact: the name with its ASCII letters in lower case.
std::string file_name_key(std::string_view name);

// The text of a file the user made (a playlist, a cue sheet) as the tool's
// narrow strings spell it: on Windows text that is not valid UTF-8 is taken
// in the ANSI code page; elsewhere the bytes stand as they are.
std::string platform_file_text(std::string text);
