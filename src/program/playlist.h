// .m3u and .m3u8 playlists: one disc image or folder per line.
#pragma once

#include <string>
#include <vector>

// True when the path names a playlist (it ends in ".m3u" or ".m3u8", in any case).
bool is_playlist(const std::string& path);

// Reads the playlist at path (UTF-8; platform_file_text) and appends its
// entries to entries, each joined to the playlist's folder as given unless it
// is absolute. '/' and '\\' both separate folders, trailing blanks go, blank
// lines and lines starting with '#' are skipped; CR LF line ends and a UTF-8
// byte order mark are taken. False, with a reason in *why, when the file cannot
// be read, names another playlist or names nothing.
bool read_playlist(const std::string& path, std::vector<std::string>* entries, std::string* why);
