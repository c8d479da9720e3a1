#include "platform/work_crew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

struct counted {
  std::atomic<int> runs{0};
  int value = 0;
  int square = 0;
};

void square_it(void* context) {
  auto* c = static_cast<counted*>(context);
  c->square = c->value * c->value;
  ++c->runs;
}

// Every task runs exactly once and is done when wait returns, whether a
// worker took it or the waiting thread did: with no worker, one, or several,
// waited for in the order handed over or the other way round, twice, or not
// at all before the crew ends.
TEST(WorkCrew, EveryTaskRunsOnceAndIsDoneWhenWaitedFor) {
  for (unsigned workers : {0u, 1u, 4u}) {
    for (const char* order : {"in order", "reversed", "twice", "left to the crew's end"}) {
      SCOPED_TRACE(std::to_string(workers) + " workers, " + order);
      std::vector<counted> items(64);
      std::vector<crew_task> tasks(items.size());
      {
        work_crew crew(workers);
        EXPECT_LE(crew.workers(), workers);
        for (size_t i = 0; i < items.size(); ++i) {
          items[i].value = static_cast<int>(i);
          tasks[i].run = square_it;
          tasks[i].context = &items[i];
          crew.hand(&tasks[i]);
        }
        const std::string how = order;
        if (how == "in order") {
          for (size_t i = 0; i < items.size(); ++i) {
            crew.wait(&tasks[i]);
            EXPECT_EQ(items[i].square, static_cast<int>(i * i));
          }
        } else if (how == "reversed") {
          for (size_t i = items.size(); i-- > 0;) crew.wait(&tasks[i]);
        } else if (how == "twice") {
          for (int round = 0; round < 2; ++round) {
            for (crew_task& t : tasks) crew.wait(&t);
          }
        } else {
          // Without workers nothing runs unless waited for.
          if (crew.workers() == 0) {
            for (crew_task& t : tasks) crew.wait(&t);
          }
        }
      }
      for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].runs.load(), 1) << i;
        EXPECT_EQ(items[i].square, static_cast<int>(i * i)) << i;
      }
    }
  }
}

}  // namespace
