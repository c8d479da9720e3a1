// The game files a group lists are every file its jobs look up, so that a
// source read forward only can read them all in its one pass.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/ascii.h"
#include "common/run_context.h"
#include "disc/source/disc_source.h"
#include "jobs/groups.h"
#include "output/picture_out.h"
#include "support/disc_fixture.h"
#include "support/run.h"

namespace {

// A disc folder whose lookups are noted.
class noted_source final : public disc_source {
public:
  explicit noted_source(std::unique_ptr<disc_source> inner) : inner_(std::move(inner)) {}
  game_file_lookup find(const char* name) override {
    names.insert(name);
    return inner_->find(name);
  }
  std::set<std::string> names;

private:
  std::unique_ptr<disc_source> inner_;
};

TEST(GroupFiles, EveryFileAGroupLooksUpIsListed) {
  testing_support::temp_dir disc;
  testing_support::temp_dir out;
  disc_fixture::make_sample().build().write(disc.path());
  run_context& run = run_state();
  run.output_folder = out.path().string();
  run.no_done_lines = true;
  for (unsigned number = 1; number <= kGroupCount; ++number) {
    const picture_group& group = *find_group(number);
    SCOPED_TRACE(group.name);
    std::unique_ptr<disc_source> folder;
    ASSERT_EQ(open_source(disc.path(), &folder), source_outcome::opened);
    noted_source noted(std::move(folder));
    run.source = &noted;
    EXPECT_EQ(run_group(group, "q:\\"), RES_OK);
    picture_out_finish();
    run.source = nullptr;
    EXPECT_FALSE(noted.names.empty());
    for (const std::string& name : noted.names) {
      bool listed = false;
      for (const char* file : group.files) listed = listed || ascii_equal_folded(name, file);
      EXPECT_TRUE(listed) << name << " is looked up but not listed";
    }
  }
  run = run_context{};
}

}  // namespace
