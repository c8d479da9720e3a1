// The kinds of disc image as the tables of formats and filters give them, in
// the manual page and the bash completion too: an extension added to a table
// and not to them fails here.
#include "disc/formats/image_kinds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string source_file(const std::string& name) {
  std::ifstream in(std::string(TESK_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// ".mds/.mdf": ".mds" and ".mdf".
std::set<std::string> each_extension() {
  std::set<std::string> found;
  for (const image_kind& kind : disc_image_extensions()) {
    std::istringstream parts(kind.extensions);
    std::string part;
    while (std::getline(parts, part, '/')) found.insert(part);
  }
  return found;
}

TEST(ImageKinds, ManualAndCompletionNameEveryExtension) {
  const std::set<std::string> extensions = each_extension();
  EXPECT_TRUE(extensions.count(".iso") && extensions.count(".mdf") && extensions.count(".ecm"));
  const std::string manual = source_file("doc/tesk-extract.1");
  const std::string completion = source_file("doc/completion/tesk-extract");
  ASSERT_FALSE(manual.empty());
  std::smatch glob;
  ASSERT_TRUE(std::regex_search(completion, glob, std::regex(R"(_filedir '@\(([a-z0-9|]+)\)')")));
  std::set<std::string> completed;
  std::istringstream alternatives(glob[1].str());
  for (std::string name; std::getline(alternatives, name, '|');) completed.insert("." + name);
  for (const std::string& ext : extensions) {
    SCOPED_TRACE(ext);
    // As the page sets a file name: ".B .mdf" or ".RB ( .iso ),".
    const std::regex set_as("(^|\n)\\.R?B (\\( )?\\" + ext + "([ ,;)]|\n)");
    EXPECT_TRUE(std::regex_search(manual, set_as));
    EXPECT_EQ(completed.count(ext), 1u);
  }
}

}  // namespace
