/*
 * Creates and clears away temporary folders, carries whole files between disk and memory, and sets
 * environment variables on Windows and POSIX. Text is written through write_file and folder
 * listings are read through read_file, both in binary mode, so line ends stay as they are. A file
 * that cannot be opened throws, whereas the clean-up of a temp_dir ignores errors.
 */
#include "support/temp_files.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace testing_support {

namespace fs = std::filesystem;

temp_dir::temp_dir() {
  // Shared by every temp_dir of the process; being atomic, it gives threads different numbers, and
  // each retry a new one.
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  // The random part keeps parallel test programs apart.
  const std::string run = std::to_string(rd() % 1000000);
  for (;;) {
    fs::path candidate =
        fs::temp_directory_path() / ("tesk-test-" + run + "-" + std::to_string(counter++) + "-" +
                                     std::to_string(rd() % 100000));
    std::error_code ec;
    // True only when this call made the directory, so one that already exists is not taken over
    // but passed by for the next name.
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
}

temp_dir::~temp_dir() {
  std::error_code ec;
  // Make read-only folders removable again.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  // The iterator enters a folder only on its next step, after the body has given the owner access
  // to it. The error_code overloads keep the destructor from throwing.
  for (auto& entry : fs::recursive_directory_iterator(path_, ec)) {
    if (entry.is_directory(ec))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

void write_file(const fs::path& path, const bytes& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void write_text(const fs::path& path, const std::string& text) {
  write_file(path, bytes(text.begin(), text.end()));
}

bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Looks at one level only and throws when dir does not exist, unlike files_below, which then
// returns an empty map.
std::map<std::string, bytes> files_in(const fs::path& dir) {
  std::map<std::string, bytes> files;
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] = read_file(entry.path());
  return files;
}

std::map<std::string, bytes> files_below(const fs::path& folder) {
  std::map<std::string, bytes> files;
  if (!fs::exists(folder)) return files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file())
      files[e.path().lexically_relative(folder).string()] = read_file(e.path());
  return files;
}

void set_env_path(const char* name, const fs::path& value) {
#if defined(_WIN32)
  // Widens the name one char at a time, which suits ASCII names only; the value is already wide in
  // a Windows path.
  const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
  SetEnvironmentVariableW(wide_name.c_str(), value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

void unset_env(const char* name) {
#if defined(_WIN32)
  SetEnvironmentVariableA(name, nullptr);
#else
  ::unsetenv(name);
#endif
}

}  // namespace testing_support
