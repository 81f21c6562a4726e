// The key programs' slice request: taken for the thread, not passed on to launched programs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/key_latency.h"

namespace {

using namespace std::chrono_literals;

TEST(KeyLatencyTest, TheSliceIsTheThreadsAndNotInheritedByPrograms) {
  // A thread of its own, so that the test process keeps its slice.
  std::chrono::microseconds before{};
  std::chrono::microseconds after{};
  std::chrono::microseconds in_child{-1};
  bool taken = false;
  std::thread([&] {
    before = platform::requested_slice();
    taken = platform::request_short_slices(300us);
    after = platform::requested_slice();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      const long long slice = platform::requested_slice().count();
      (void)!::write(fds[1], &slice, sizeof slice);
      ::_exit(0);
    }
    ::close(fds[1]);
    long long slice = -1;
    EXPECT_EQ(::read(fds[0], &slice, sizeof slice), static_cast<ssize_t>(sizeof slice));
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    in_child = std::chrono::microseconds(slice);
  }).join();
  if (!taken) GTEST_SKIP() << "this kernel takes no slice requests";
  EXPECT_EQ(after, 300us);
  EXPECT_EQ(in_child, before) << "a launched program starts with the default slice";
  EXPECT_NE(platform::requested_slice(), 300us) << "other threads keep theirs";
}

}  // namespace
