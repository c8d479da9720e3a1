// .m3u and .m3u8 playlists: one disc image or folder per line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// True when the path names a playlist (it ends in ".m3u" or ".m3u8", in any case).
bool is_playlist(const std::string& path);

// One disc of a playlist.
struct playlist_entry {
  std::string path;  // joined to the playlist's folder unless absolute
  std::string line;  // as written, without its trailing blanks
  size_t number;     // of the line, from 1
};

// Reads the playlist at path (UTF-8; each line through platform_file_text),
// of any size, line by line, and appends its entries to entries. '/' and '\\'
// both separate folders, a '|' and the label after it go, trailing blanks go, blank lines and lines
// starting with '#' are skipped; CR LF line ends and a UTF-8 byte order mark are taken. False, with
// a reason in *why, when the file cannot be read, names another playlist or names nothing.
bool read_playlist(const std::string& path, std::vector<playlist_entry>* entries, std::string* why);
