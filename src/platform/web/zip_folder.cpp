/*
 * Packs the regular files under a folder into a zip through libarchive, without compressing them.
 * The names are collected and sorted first, then each file is copied in as one entry, and the
 * first failure ends the run. The archive is closed by the time write_zip returns, so
 * web_zip_folder can then remove a failed zip.
 */
#include "platform/web/zip_folder.h"

#include <archive.h>
#include <archive_entry.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct archive_closer {
  // Freeing also closes an archive that is still open, which the early returns in write_zip rely
  // on.
  void operator()(archive* a) const { archive_write_free(a); }
};
struct entry_closer {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};
struct file_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The regular files under folder, by their relative paths in byte order.
bool files_under(const fs::path& folder, std::vector<std::string>* names) {
  std::error_code error;
  fs::recursive_directory_iterator it(folder, error);
  if (error) return false;
  for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
    if (error) return false;
    if (it->is_regular_file(error))
      names->push_back(it->path().lexically_relative(folder).generic_string());
  }
  // Directory iteration has no promised order; sorting gives the same tree the same order of
  // entries.
  std::sort(names->begin(), names->end());
  return true;
}

result_t add_file(archive* zip, const fs::path& path, const std::string& name) {
  const std::unique_ptr<std::FILE, file_closer> in(std::fopen(path.c_str(), "rb"));
  std::error_code error;
  // The entry's header carries the size and is written before the data, so the size is needed
  // before the first read.
  const auto size = fs::file_size(path, error);
  if (!in || error) return RES_READ_FAILED;
  const std::unique_ptr<archive_entry, entry_closer> entry(archive_entry_new());
  archive_entry_set_pathname(entry.get(), name.c_str());
  archive_entry_set_size(entry.get(), static_cast<la_int64_t>(size));
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_perm(entry.get(), 0644);
  if (archive_write_header(zip, entry.get()) != ARCHIVE_OK) return RES_WRITE_FAILED;
  std::vector<char> buffer(size_t{64} << 10);
  size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0) {
    // A short count is a failure too: the entry would lack bytes.
    if (archive_write_data(zip, buffer.data(), got) != static_cast<la_ssize_t>(got))
      return RES_WRITE_FAILED;
  }
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  if (std::ferror(in.get()) != 0) return RES_READ_FAILED;
  return archive_write_finish_entry(zip) == ARCHIVE_OK ? RES_OK : RES_WRITE_FAILED;
}

result_t write_zip(const fs::path& folder, const char* zip_path) {
  std::vector<std::string> names;
  if (!files_under(folder, &names)) return RES_READ_FAILED;
  const std::unique_ptr<archive, archive_closer> zip(archive_write_new());
  if (!zip || archive_write_set_format_zip(zip.get()) != ARCHIVE_OK ||
      archive_write_zip_set_compression_store(zip.get()) != ARCHIVE_OK ||
      archive_write_open_filename(zip.get(), zip_path) != ARCHIVE_OK)
    return RES_WRITE_FAILED;
  for (const std::string& name : names) {
    // The full path opens the file, while the relative name is what the zip records.
    const result_t result = add_file(zip.get(), folder / name, name);
    if (result != RES_OK) return result;
  }
  // Closing writes the zip's central directory, so it can still fail. It is called here because
  // the deleter drops the result.
  return archive_write_close(zip.get()) == ARCHIVE_OK ? RES_OK : RES_WRITE_FAILED;
}

}  // namespace

result_t web_zip_folder(const char* folder, const char* zip_path) {
  const result_t result = write_zip(fs::path(folder), zip_path);
  if (result != RES_OK) std::remove(zip_path);
  return result;
}

// The worker's call, by this name.
extern "C" EMSCRIPTEN_KEEPALIVE int tesk_web_zip(const char* folder, const char* zip_path) {
  return web_zip_folder(folder, zip_path);
}
