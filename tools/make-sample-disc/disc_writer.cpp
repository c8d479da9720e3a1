/*
 * Builds the complete set of sample files in memory, then checks or creates the target folder, and
 * only after that writes the files one by one. The first failed write ends the run, and files
 * already written stay behind. Failures, caught exceptions included, come back as -1 with the
 * reason in error.
 */
#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <system_error>

#include "sample_pictures.h"

namespace fs = std::filesystem;

namespace {

struct file_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

bool write_whole(const fs::path& path, const std::vector<uint8_t>& data, std::string* error) {
  std::unique_ptr<std::FILE, file_closer> file(std::fopen(path.string().c_str(), "wb"));
  if (!file) {
    *error = "cannot create " + path.string();
    return false;
  }
  if (std::fwrite(data.data(), 1, data.size(), file.get()) != data.size()) {
    *error = "cannot write " + path.string();
    return false;
  }
  // Buffered data may reach the disk only at close, so a full disk can show up here first.
  // release() gives up ownership beforehand, which keeps file_closer from closing the handle a
  // second time.
  if (std::fclose(file.release()) != 0) {
    *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

// True when every entry of dir is a plain file named like one of the disc's
// files: an earlier sample disc, which is rewritten with the same bytes.
bool only_sample_files(const fs::path& dir, const std::vector<sample_file>& files) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const bool known = std::any_of(files.begin(), files.end(),
                                   [&](const sample_file& f) { return f.name == name; });
    // is_regular_file follows links, so a link to a plain file would pass it; is_symlink refuses
    // that case, where rewriting would change a file elsewhere.
    if (!known || !it->is_regular_file(ec) || it->is_symlink(ec)) return false;
  }
  // A listing error ends the loop with ec set and counts as a refusal; an empty folder gives true.
  return !ec;
}

}  // namespace

int write_sample_disc(const fs::path& dir, std::string* error) {
  try {
    // Build everything first, so that a failure leaves the folder untouched.
    std::vector<sample_file> files;
    if (sample_disc_files(&files, error) != 0) return -1;

    std::error_code ec;
    if (fs::exists(dir, ec)) {
      if (!fs::is_directory(dir, ec)) {
        *error = dir.string() + " is not a folder";
        return -1;
      }
      if (!only_sample_files(dir, files)) {
        *error = dir.string() +
                 " holds other files; give a new or empty folder, or one made by this tool";
        return -1;
      }
    } else if (!fs::create_directories(dir, ec)) {
      *error = "cannot create " + dir.string() + ": " + ec.message();
      return -1;
    }
    for (const sample_file& f : files)
      if (!write_whole(dir / f.name, f.data, error)) return -1;
    return 0;
  } catch (const std::exception& e) {
    *error = e.what();
    return -1;
  }
}
