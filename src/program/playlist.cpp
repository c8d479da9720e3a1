#include "program/playlist.h"

#include <algorithm>
#include <memory>

#include "common/ascii.h"
#include "platform/host_file.h"
#include "platform/path_text.h"
#include "report/errormes.h"

namespace {

// How much of the playlist is read at a time.
constexpr size_t kChunk = 64 * 1024;

bool is_absolute(const std::string& path) {
  return (!path.empty() && is_path_separator(path[0])) || drive_prefix_length(path) > 0;
}

// The lines of a playlist: read chunk by chunk, each line whole.
class line_reader {
public:
  explicit line_reader(host_file& file) : file_(file) {}

  // The next line without its '\n' in *line; false at the end, or on a read
  // error (then failed()).
  bool next(std::string* line) {
    for (;;) {
      const size_t end = held_.find('\n', start_);
      if (end != std::string::npos) {
        line->assign(held_, start_, end - start_);
        start_ = end + 1;
        return true;
      }
      held_.erase(0, start_);
      start_ = 0;
      if (at_ >= file_.size()) {
        if (held_.empty()) return false;
        line->swap(held_);
        held_.clear();
        return true;
      }
      const size_t before = held_.size();
      held_.resize(before + kChunk);
      size_t got = 0;
      if (!file_.read_at(at_, held_.data() + before, kChunk, &got) || got == 0) {
        failed_ = true;
        return false;
      }
      held_.resize(before + got);
      at_ += got;
    }
  }

  bool failed() const { return failed_; }

private:
  host_file& file_;
  std::string held_;  // read and not yet handed out from start_ on
  size_t start_ = 0;
  uint64_t at_ = 0;
  bool failed_ = false;
};

}  // namespace

bool is_playlist(const std::string& path) {
  return ascii_ends_with_folded(path, ".m3u") || ascii_ends_with_folded(path, ".m3u8");
}

bool read_playlist(const std::string& path, std::vector<playlist_entry>* entries,
                   std::string* why) {
  std::unique_ptr<host_file> file = host_file::open(platform_path(path));
  if (file == nullptr) {
    *why = note_line(note::playlist_unreadable, {path});
    return false;
  }
  const std::string folder = path.substr(0, path_name_start(path));
  const size_t before = entries->size();
  line_reader lines(*file);
  std::string line;
  for (size_t number = 1; lines.next(&line); ++number) {
    if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    // Front ends write "file|label": the file part names the disc.
    line.erase(std::min(line.find('|'), line.size()));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    line = platform_file_text(std::move(line));
    // Playlists made on Windows separate folders with '\\'.
    std::string named = line;
    for (char& c : named) {
      if (c == '\\' || c == '/') c = kPathSeparator;
    }
    if (is_playlist(named)) {
      *why = note_line(note::playlist_nested, {path, named});
      return false;
    }
    entries->push_back({is_absolute(named) ? named : folder + named, std::move(line), number});
  }
  if (lines.failed()) {
    *why = note_line(note::playlist_unreadable, {path});
    return false;
  }
  if (entries->size() == before) {
    *why = note_line(note::playlist_empty, {path});
    return false;
  }
  return true;
}
