// Maps a logical path (drive root and file name) to the host and opens it.
#include "disc/game_file.h"

#include <filesystem>
#include <new>
#include <string>

#include "disc/drive_binding.h"
#include "disc/image_file.h"
#include "disc/names.h"
#include "platform/ascii.h"
#include "platform/drives.h"
#include "platform/host_file.h"
#include "platform/path_text.h"

namespace fs = std::filesystem;

namespace {

// A game file in a directory.
class dir_game_file final : public game_file {
public:
  explicit dir_game_file(std::unique_ptr<host_file> file) : file_(std::move(file)) {}

  bool read_at(uint64_t offset, void* buffer, size_t length, size_t* got) override {
    return file_->read_at(offset, buffer, length, got);
  }

private:
  std::unique_ptr<host_file> file_;
};

std::unique_ptr<game_file> open_host_file(const fs::path& path) {
  std::unique_ptr<host_file> file = host_file::open(path);
  if (file == nullptr) return nullptr;
  return std::unique_ptr<game_file>(new (std::nothrow) dir_game_file(std::move(file)));
}

// The entry of dir that names the file: the exact name first, then the one
// that name_choice takes among the other entries that are no directories.
std::unique_ptr<game_file> open_in_directory(const fs::path& dir, const std::string& name) {
  if (auto exact = open_host_file(dir / platform_path(name))) return exact;
  const fs::path chosen = choose_in_directory(dir, name);
  if (chosen.empty()) return nullptr;
  return open_host_file(chosen);
}

// The file name in a disc folder or, for a regular file, in the disc image
// it holds (the reader tells the image's format from its contents).
std::unique_ptr<game_file> open_in_source(const fs::path& source, bound_source::kind_t kind,
                                          const std::string& name) {
  if (kind == bound_source::folder) return open_in_directory(source, name);
  if (kind == bound_source::image) return open_image_game_file(source, name.c_str());
  return nullptr;
}

}  // namespace

namespace {

std::unique_ptr<game_file> open_game_file(const char* logical_path) {
  if (logical_path == nullptr) return nullptr;
  std::string path(logical_path);
  bool drive_path =
      path.size() > 3 && ascii_is_letter(path[0]) && path[1] == ':' && path[2] == '\\';
  // Anything else is taken as a host path as it stands.
  if (!drive_path) return open_host_file(platform_path(path));

  char letter = path[0];
  std::string name = path.substr(3);
  if (const bound_source* bound = bound_drive(letter))
    return open_in_source(bound->path, bound->kind, name);
  std::string variable = "TESK_DRIVE_";
  variable += ascii_upper(letter);
  // A variable that is set wins over the host's own drive of that letter, so
  // that raw images and cue sheets work on Windows as well.
  const fs::path mapped = platform_env_path(variable.c_str());
  const bool is_mapped = !mapped.empty();
  if (!is_mapped && platform_has_drive_letters()) {
    // The host's own drive: the file system does its own name lookup.
    return open_host_file(platform_path(path));
  }
  const fs::path source = is_mapped ? mapped : fs::path(platform_default_drive(letter));
  return open_in_source(source, source_kind(source), name);
}

}  // namespace

game_file_lookup find_game_file(const char* logical_path) {
  game_file_lookup lookup;
  lookup.file = open_game_file(logical_path);
  if (lookup.file != nullptr) lookup.outcome = lookup_outcome::found;
  return lookup;
}
