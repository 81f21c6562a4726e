#include "platform/scoped_tasks.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Posted from another thread while the scope lives: the first runs; the second is still queued
// when the scope goes and never runs, though the loop runs on.
TEST(ScopedTasksTest, ATaskStillQueuedWhenItsScopeGoesNeverRuns) {
  RunLoop loop;
  std::vector<int> ran;
  std::optional<ScopedTasks> tasks(std::in_place, loop);
  std::thread poster([&] {
    EXPECT_TRUE(tasks->post([&] { ran.push_back(1); }));
    EXPECT_TRUE(tasks->post([&] {
      ran.push_back(2);
      tasks.reset();
    }));
    EXPECT_TRUE(tasks->post([&] { ran.push_back(3); }));
  });
  poster.join();
  loop.perform([&] { loop.stop(); });
  EXPECT_TRUE(loop.run_for(std::chrono::seconds(20)));
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace platform
