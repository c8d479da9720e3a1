// Linked into the test programs that compare every picture through Pillow:
// where Pillow is missing, each of their tests is skipped with the reason.
#include <gtest/gtest.h>

#include "support/pillow.h"

namespace {

class needs_pillow : public ::testing::Environment {
public:
  void SetUp() override {
    if (const char* why = testing_support::pillow_missing()) GTEST_SKIP() << why;
  }
};

[[maybe_unused]] ::testing::Environment* const kNeedsPillow =
    ::testing::AddGlobalTestEnvironment(new needs_pillow);

}  // namespace
