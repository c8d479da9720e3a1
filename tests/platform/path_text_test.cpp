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

TEST(HostSeparators, SpellsEverySeparatorTheHostsWay) {
  EXPECT_EQ(host_separators("C:/out/a\\b"), kWindows ? "C:\\out\\a\\b" : "C:/out/a\\b");
}

// Text that is UTF-8 stays as it is everywhere; other bytes stay as they are
// except on Windows, where they are read in the ANSI code page.
TEST(PlatformFileText, KeepsUtf8) {
  EXPECT_EQ(platform_file_text("disc1/\xE3\x83\x87.cue"), "disc1/\xE3\x83\x87.cue");
  EXPECT_EQ(platform_file_text("\xE9t\xE9") == "\xE9t\xE9", !kWindows);
}

}  // namespace
