// Test helpers that work on every host: temporary folders, whole files and
// environment variables holding paths.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

using bytes = std::vector<uint8_t>;

// A fresh directory that is removed with everything in it at the end of its scope.
class temp_dir {
public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
  std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, const bytes& data);
void write_text(const std::filesystem::path& path, const std::string& text);
bytes read_file(const std::filesystem::path& path);
// The files of a folder by name, with their contents.
std::map<std::string, bytes> files_in(const std::filesystem::path& dir);
// Every file below folder, by its path relative to folder ("disc1/RESULT1.BMP");
// none when folder does not exist.
std::map<std::string, bytes> files_below(const std::filesystem::path& folder);

// Sets the environment variable name to the path (in wide characters on
// Windows, so that any folder name survives), or removes it.
void set_env_path(const char* name, const std::filesystem::path& value);
void unset_env(const char* name);

// Folder names beyond ASCII: Latin and Japanese, as UTF-8.
inline const char* const kWideFolderNames[] = {"José", "ディスク"};

}  // namespace testing_support
