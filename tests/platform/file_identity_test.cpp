#include "platform/file_identity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/temp_files.h"

namespace {

namespace fs = std::filesystem;
using testing_support::temp_dir;

file_identity identity(const fs::path& path, file_type expected) {
  file_identity id;
  EXPECT_EQ(platform_file_identity(path, &id), expected) << path;
  return id;
}

// One file or folder has one identity by whatever path leads to it; others
// have others, and nothing has none.
TEST(FileIdentity, OneFileByEveryPathToIt) {
  temp_dir dir;
  fs::create_directories(dir / "a" / "b");
  testing_support::write_text(dir / "a" / "f", "x");
  testing_support::write_text(dir / "a" / "g", "x");
  const file_identity a = identity(dir / "a", file_type::folder);
  EXPECT_EQ(identity(dir / "a" / "b" / "..", file_type::folder), a);
  EXPECT_EQ(identity(dir.path() / "." / "a", file_type::folder), a);
  const file_identity f = identity(dir / "a" / "f", file_type::regular);
  EXPECT_NE(f, a);
  EXPECT_NE(identity(dir / "a" / "g", file_type::regular), f);
  fs::create_hard_link(dir / "a" / "f", dir / "a" / "b" / "h");
  EXPECT_EQ(identity(dir / "a" / "b" / "h", file_type::regular), f);
  EXPECT_EQ(file_identity_hash()(identity(dir / "a" / "b" / "h", file_type::regular)),
            file_identity_hash()(f));
  file_identity none;
  EXPECT_EQ(platform_file_identity(dir / "gone", &none), file_type::none);
}

// The folders holding a folder, nearest first, up to the root, as they lie
// on the disk; the walk stops when asked to.
TEST(FileIdentity, ChainOfTheFoldersHoldingAFolder) {
  temp_dir dir;
  fs::create_directories(dir / "a" / "b" / "c");
  const std::vector<file_identity> expected = {identity(dir / "a" / "b" / "c", file_type::folder),
                                               identity(dir / "a" / "b", file_type::folder),
                                               identity(dir / "a", file_type::folder),
                                               identity(dir.path(), file_type::folder)};
  std::vector<file_identity> chain;
  EXPECT_TRUE(platform_folder_chain(dir / "a" / "b" / "c", [&](const file_identity& id) {
    chain.push_back(id);
    return true;
  }));
  ASSERT_GT(chain.size(), expected.size());
  EXPECT_EQ(std::vector<file_identity>(chain.begin(), chain.begin() + 4), expected);
  EXPECT_EQ(chain.back(), identity(dir.path().root_path(), file_type::folder));

  chain.clear();
  EXPECT_TRUE(platform_folder_chain(dir / "a", [&](const file_identity& id) {
    chain.push_back(id);
    return false;
  }));
  EXPECT_EQ(chain, std::vector<file_identity>{expected[2]});

  const auto never = [](const file_identity&) {
    ADD_FAILURE();
    return true;
  };
  EXPECT_FALSE(platform_folder_chain(dir / "gone", never));
  testing_support::write_text(dir / "f", "x");
  EXPECT_FALSE(platform_folder_chain(dir / "f", never));
}

// The regular files of a folder, by identity; folders in it are passed over.
TEST(FileIdentity, FilesOfAFolder) {
  temp_dir dir;
  fs::create_directories(dir / "a" / "sub");
  testing_support::write_text(dir / "a" / "f", "x");
  testing_support::write_text(dir / "g", "x");
  fs::create_hard_link(dir / "g", dir / "a" / "h");
  std::vector<file_identity> files;
  EXPECT_TRUE(platform_folder_files(dir / "a", [&](const file_identity& id) {
    files.push_back(id);
    return true;
  }));
  const file_identity f = identity(dir / "a" / "f", file_type::regular);
  const file_identity g = identity(dir / "g", file_type::regular);
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(std::count(files.begin(), files.end(), f), 1);
  EXPECT_EQ(std::count(files.begin(), files.end(), g), 1);
  size_t seen = 0;
  EXPECT_TRUE(platform_folder_files(dir / "a", [&](const file_identity&) {
    ++seen;
    return false;
  }));
  EXPECT_EQ(seen, 1u);
  EXPECT_FALSE(platform_folder_files(dir / "gone", [](const file_identity&) { return true; }));
}

#if !defined(_WIN32)
// Through a link the chain is that of the folder linked to, not of the link's
// own folder; asked as an entry, the link is told as one.
TEST(FileIdentity, ChainThroughALinkIsTheTargetsOwn) {
  temp_dir dir;
  fs::create_directories(dir / "a" / "b");
  fs::create_directories(dir / "elsewhere");
  fs::create_directory_symlink(dir / "a" / "b", dir / "elsewhere" / "link");
  std::vector<file_identity> chain;
  platform_folder_chain(dir / "elsewhere" / "link", [&](const file_identity& id) {
    chain.push_back(id);
    return true;
  });
  ASSERT_GE(chain.size(), 2u);
  EXPECT_EQ(chain[0], identity(dir / "a" / "b", file_type::folder));
  EXPECT_EQ(chain[1], identity(dir / "a", file_type::folder));
  // The link itself, asked as an entry, is a link of its own identity.
  file_identity entry;
  EXPECT_EQ(platform_entry_identity(dir / "elsewhere" / "link", &entry), file_type::link);
  EXPECT_NE(entry, chain[0]);
  EXPECT_EQ(platform_entry_identity(dir / "a" / "b", &entry), file_type::folder);
  EXPECT_EQ(entry, chain[0]);
  EXPECT_EQ(platform_entry_identity(dir / "gone", &entry), file_type::none);
}
#endif

}  // namespace
