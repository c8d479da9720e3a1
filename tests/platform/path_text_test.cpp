#include "platform/path_text.h"

#include <gtest/gtest.h>

namespace {

#if defined(_WIN32)
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// Names the host's file system takes for one: on Windows any case over all
// of Unicode and trailing dots and blanks aside, elsewhere ASCII case only.
TEST(SameFileName, ComparesAsTheHostsFileSystem) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"disc1", "DISC1", true},
      {"disc1", "disc2", false},
      {"set.1", "set.2", false},
      {"Jos\xC3\xA9", "JOS\xC3\x89", kWindows},
      {"disc.", "disc", kWindows},
      {"disc  ", "DISC", kWindows},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_file_name(c.a, c.b), c.same) << c.a << " / " << c.b;
  }
}

// Names taken for one share a key, so that a hashed set of keys finds every
// clash; elsewhere than on Windows the key is exact.
TEST(FileNameKey, NamesTakenForOneShareAKey) {
  const char* const names[] = {
      "disc1",       "DISC1",
      "disc2",       "Jos\xC3\xA9",
      "JOS\xC3\x89", "disc.",
      "disc ",       "DISC",
      "s",           "S",
      "\xC5\xBF",  // U+017F
      "i",           "I",
      "\xC4\xB1",                     // U+0131
      "k",           "\xE2\x84\xAA",  // U+212A
  };
  for (const char* a : names) {
    for (const char* b : names) {
      const bool same_key = file_name_key(a) == file_name_key(b);
      if (same_file_name(a, b)) {
        EXPECT_TRUE(same_key) << a << " / " << b;
      }
      if (!kWindows) {
        EXPECT_EQ(same_key, same_file_name(a, b)) << a << " / " << b;
      }
    }
  }
}

TEST(HostSeparators, SpellsEverySeparatorTheHostsWay) {
  EXPECT_EQ(host_separators("C:/out/a\\b"), kWindows ? "C:\\out\\a\\b" : "C:/out/a\\b");
}

// A drive ("Q:") starts a path only where the host has drive letters; the
// last component begins past it.
TEST(PathNameStart, SkipsSeparatorsAndTheDrive) {
  const struct {
    const char* text;
    size_t drive;
    bool bare;
    size_t name;
  } cases[] = {
      {"", 0, false, 0},
      {"Q", 0, false, 0},
      {"Q:", kWindows ? 2u : 0u, kWindows, kWindows ? 2u : 0u},
      {"Q:disc.cue", kWindows ? 2u : 0u, false, kWindows ? 2u : 0u},
      {"Q:\\", kWindows ? 2u : 0u, false, kWindows ? 3u : 0u},
      {"discs/disc1.cue", 0, false, 6},
      {"discs\\disc1.cue", 0, false, kWindows ? 6u : 0u},
      {"/", 0, false, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(drive_prefix_length(c.text), c.drive) << c.text;
    EXPECT_EQ(is_bare_drive(c.text), c.bare) << c.text;
    EXPECT_EQ(path_name_start(c.text), c.name) << c.text;
  }
}

// Text that is UTF-8 stays as it is everywhere; other bytes stay as they are
// except on Windows, where they are read in the ANSI code page.
TEST(PlatformFileText, KeepsUtf8) {
  EXPECT_EQ(platform_file_text("disc1/\xE3\x83\x87.cue"), "disc1/\xE3\x83\x87.cue");
  EXPECT_EQ(platform_file_text("\xE9t\xE9") == "\xE9t\xE9", !kWindows);
}

}  // namespace
