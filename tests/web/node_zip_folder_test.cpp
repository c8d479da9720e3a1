// The zip of "Download all": the folder's layout, every file stored as it is.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/zip_folder.h"
#include "support/temp_files.h"

namespace {

namespace fs = std::filesystem;

// Parent folders are made first because an ofstream does not create them. The stream is a
// temporary, so it closes and flushes before the function returns.
void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Every entry of the zip, read back with libarchive, in the zip's order.
std::vector<std::pair<std::string, std::string>> read_zip(const fs::path& zip) {
  std::vector<std::pair<std::string, std::string>> entries;
  archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function with a
  // result. If opening fails, the list comes back empty.
  EXPECT_EQ(archive_read_open_filename(a, zip.c_str(), 4096), ARCHIVE_OK);
  archive_entry* entry = nullptr;
  // Ends on any result but ARCHIVE_OK, so a zip that breaks off gives a shorter list, not an error
  // here.
  while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
    std::string data;
    char buffer[4096];
    la_ssize_t got = 0;
    while ((got = archive_read_data(a, buffer, sizeof buffer)) > 0) data.append(buffer, got);
    // Copies the path now, as the next header reuses the entry.
    entries.emplace_back(archive_entry_pathname(entry), data);
  }
  archive_read_free(a);
  return entries;
}

TEST(WebZip, HoldsTheFolderLayoutStoredInPathOrder) {
  testing_support::temp_dir dir;
  const fs::path out = dir / "out";
  // The map sorts by byte value, capitals before small letters, so TITLEE.BMP is expected first,
  // ahead of disc1/RESULT1.BMP.
  const std::map<std::string, std::string> files = {
      {"disc1/RESULT1.BMP", std::string(70000, 'a') + "end"},  // past one read buffer
      {"disc1/SHA256SUMS", "sums\n"},
      {"disc2/RESULT1.BMP", "two"},
      {"TITLEE.BMP", ""},
  };
  for (const auto& [name, data] : files) write_text(out / name, data);
  const fs::path zip = dir / "all.zip";
  ASSERT_EQ(web_zip_folder(out.c_str(), zip.c_str()), RES_OK);

  // Raw bytes: stored entries hold the files' bytes as they are.
  std::ifstream in(zip, std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Deflate would shrink the run of 70000 equal bytes, so finding it whole shows that the entry
  // was not compressed.
  EXPECT_NE(raw.find(std::string(70000, 'a') + "end"), std::string::npos);

  const auto entries = read_zip(zip);
  // Must be fatal: with more entries than files, the loop would move expected past the end.
  ASSERT_EQ(entries.size(), files.size());
  auto expected = files.begin();
  for (const auto& [name, data] : entries) {
    EXPECT_EQ(name, expected->first);
    EXPECT_EQ(data, expected->second) << name;
    ++expected;
  }
}

TEST(WebZip, FailuresLeaveNoZip) {
  testing_support::temp_dir dir;
  // Gives the second case a readable folder, leaving the zip's missing parent as its cause of
  // failure.
  write_text(dir / "out" / "A.BMP", "a");
  const struct {
    fs::path folder, zip;
    result_t result;
  } cases[] = {
      {dir / "missing", dir / "a.zip", RES_READ_FAILED},
      {dir / "out", dir / "no-such-folder" / "a.zip", RES_WRITE_FAILED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zip.string());
    EXPECT_EQ(web_zip_folder(c.folder.c_str(), c.zip.c_str()), c.result);
    EXPECT_FALSE(fs::exists(c.zip));
  }
}

}  // namespace
