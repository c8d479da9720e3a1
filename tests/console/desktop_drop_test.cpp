// Where the pictures of a source dropped on the program from the desktop go:
// a folder beside it named after it, else one in the user's Pictures folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/console_session.h"
#include "platform/known_folders.h"
#include "platform/path_text.h"
#include "program/desktop_end.h"
#include "support/temp_files.h"

namespace {

namespace fs = std::filesystem;
using testing_support::temp_dir;
using testing_support::write_text;

std::string text(const fs::path& path) { return platform_path_text(path); }

struct drop_case {
  const char* what;
  const char* source;   // made in the work folder: a folder when it ends in '/'
  const char* blocker;  // a file made first in the work folder, or nullptr
  bool pictures;        // a Pictures folder is known
  const char* folder;   // expected, below the work folder ("" for none)
  bool in_pictures;     // expected below the Pictures folder instead
};

TEST(DesktopDrop, FolderBesideTheSourceElseInPictures) {
  const drop_case cases[] = {
      {"image", "disc1.chd", nullptr, true, "disc1", false},
      {"cue sheet beyond ASCII", "ディスク 2.cue", nullptr, true, "ディスク 2", false},
      {"playlist", "set.m3u", nullptr, true, "set", false},
      {"folder", "disc3/", nullptr, true, "disc3-pictures", false},
      {"name beside taken by a file", "disc4.iso", "disc4", true, "tesk-extract/disc4", true},
      {"nowhere to go: the folder beside", "disc5.iso", "disc5", false, "disc5", false},
      {"missing source", nullptr, nullptr, true, "", false},
  };
  for (const drop_case& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir work;
    temp_dir pictures;
    std::string source = text(work / "gone.iso");
    if (c.source != nullptr) {
      const std::string name = c.source;
      if (name.back() == '/') {
        fs::create_directory(work.path() / platform_path(name.substr(0, name.size() - 1)));
        // As the desktop hands a folder over, and with a separator after it.
        source = text(work.path() / platform_path(name.substr(0, name.size() - 1))) + "/";
      } else {
        write_text(work.path() / platform_path(name), "x");
        source = text(work.path() / platform_path(name));
      }
    }
    if (c.blocker != nullptr) write_text(work / c.blocker, "x");
    const std::string got = desktop_drop_folder(source, c.pictures ? text(pictures.path()) : "");
    if (*c.folder == '\0') {
      EXPECT_EQ(got, "");
      EXPECT_TRUE(fs::is_empty(work.path()));
      continue;
    }
    const fs::path expected =
        (c.in_pictures ? pictures.path() : work.path()) / platform_path(c.folder);
    EXPECT_EQ(platform_path(got), expected) << got;
    // Made, unless nothing could be.
    EXPECT_EQ(fs::is_directory(expected), c.pictures) << got;
  }
}

// A folder made for a drop that stayed empty goes at the end of the run; one
// with pictures in it stays.
TEST(DesktopDrop, EmptyFolderGoesAtTheEnd) {
  if (platform_console_alone()) GTEST_SKIP() << "the end would wait for Enter";
  for (const bool filled : {false, true}) {
    SCOPED_TRACE(filled ? "filled" : "empty");
    temp_dir work;
    write_text(work / "disc.iso", "x");
    const fs::path made = platform_path(desktop_drop_folder(text(work / "disc.iso"), ""));
    ASSERT_TRUE(fs::is_directory(made));
    if (filled) write_text(made / "RESULT1.BMP", "x");
    desktop_end();
    EXPECT_EQ(fs::exists(made), filled);
  }
}

#ifdef _WIN32
TEST(DesktopDrop, PicturesFolderIsKnown) { EXPECT_NE(platform_pictures_folder(), ""); }
#endif

}  // namespace
