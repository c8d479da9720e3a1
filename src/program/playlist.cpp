#include "program/playlist.h"

#include <algorithm>
#include <memory>

#include "common/ascii.h"
#include "platform/host_file.h"
#include "platform/path_text.h"
#include "report/errormes.h"

namespace {

constexpr uint64_t kMaxPlaylistSize = 1 << 20;

bool is_absolute(const std::string& path) {
  return (!path.empty() && is_path_separator(path[0])) || drive_prefix_length(path) > 0;
}

}  // namespace

bool is_playlist(const std::string& path) {
  return ascii_ends_with_folded(path, ".m3u") || ascii_ends_with_folded(path, ".m3u8");
}

bool read_playlist(const std::string& path, std::vector<std::string>* entries, std::string* why) {
  std::unique_ptr<host_file> file = host_file::open(platform_path(path));
  if (file == nullptr || file->size() > kMaxPlaylistSize) {
    *why = note_line(note::playlist_unreadable, {path});
    return false;
  }
  std::string text(static_cast<size_t>(file->size()), '\0');
  size_t got = 0;
  if (!file->read_at(0, text.data(), text.size(), &got) || got != text.size()) {
    *why = note_line(note::playlist_unreadable, {path});
    return false;
  }
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  text = platform_file_text(std::move(text));

  const std::string folder = path.substr(0, path_name_start(path));
  const size_t before = entries->size();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Front ends write "file|label": the file part names the disc.
    line.erase(std::min(line.find('|'), line.size()));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Playlists made on Windows separate folders with '\\'.
    for (char& c : line) {
      if (c == '\\' || c == '/') c = kPathSeparator;
    }
    if (is_playlist(line)) {
      *why = note_line(note::playlist_nested, {path, line});
      return false;
    }
    entries->push_back(is_absolute(line) ? line : folder + line);
  }
  if (entries->size() == before) {
    *why = note_line(note::playlist_empty, {path});
    return false;
  }
  return true;
}
