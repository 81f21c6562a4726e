#include "platform/runloop.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

using namespace std::chrono_literals;

TEST(RunLoopTest, TimersFireInOrderRepeatAndCanBeCancelled) {
  RunLoop loop;
  std::vector<std::string> fired;
  int ticks = 0;
  RunLoop::SourceId repeating = 0;
  // Ends the run once everything expected has happened, however slow the machine.
  auto stop_when_done = [&] {
    if (fired.size() == 2 && ticks == 3) loop.stop();
  };
  // Added in the order they fall due, so a pause between the adds cannot swap them (the order of
  // deadlines against the order of adding is the next test's).
  loop.add_timer(5ms, [&] {
    fired.push_back("early");
    stop_when_done();
  });
  loop.add_timer(30ms, [&] {
    fired.push_back("late");
    stop_when_done();
  });
  RunLoop::SourceId cancelled = loop.add_timer(10ms, [&] { fired.push_back("cancelled"); });
  loop.cancel_timer(cancelled);
  repeating = loop.add_timer(1ms, [&] {
    if (++ticks == 3) loop.cancel_timer(repeating);
    stop_when_done();
  }, 2ms);
  EXPECT_TRUE(loop.run_for(60s));
  EXPECT_EQ(fired, (std::vector<std::string>{"early", "late"}));
  EXPECT_EQ(ticks, 3);
}

TEST(RunLoopTest, TimersDueTogetherFireInTheOrderOfTheirDeadlines) {
  RunLoop loop;
  std::vector<std::string> fired;
  // Every deadline already past, as a loop busy with a long callback finds them: the early ones an
  // hour before the late one, so no pause between the adds can change which falls due first.
  loop.add_timer(0ms, [&] { fired.push_back("late"); });
  loop.add_timer(-1h, [&] { fired.push_back("early"); });
  loop.add_timer(-1h, [&] { fired.push_back("early, added second"); });
  loop.run_due();
  EXPECT_EQ(fired, (std::vector<std::string>{"early", "early, added second", "late"}));
}

TEST(RunLoopTest, RunDueRunsQueuedTasksAndDueTimersWithoutWaiting) {
  RunLoop loop;
  std::vector<std::string> ran;
  loop.add_timer(0ms, [&] { ran.push_back("due"); });
  loop.add_timer(10min, [&] { ran.push_back("later"); });
  loop.perform([&] { ran.push_back("task"); });
  const auto start = std::chrono::steady_clock::now();
  loop.run_due();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5min);
  EXPECT_EQ(ran, (std::vector<std::string>{"task", "due"}));
  loop.run_due();  // each ran once; the later timer still waits
  EXPECT_EQ(ran.size(), 2u);
}

TEST(RunLoopTest, RunForEndsAfterItsDurationWhenNotStopped) {
  RunLoop loop;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(loop.run_for(40ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);
}

TEST(RunLoopTest, DescriptorSourceFiresUntilRemoved) {
  RunLoop loop;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string received;
  RunLoop::SourceId id = 0;
  id = loop.add_fd(fds[0], POLLIN, [&](short revents) {
    ASSERT_TRUE(revents & POLLIN);
    char c;
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
    received.push_back(c);
    if (c == '!') {
      loop.remove_fd(id);
      loop.stop();
    }
  });
  ASSERT_EQ(::write(fds[1], "ab!c", 4), 4);
  EXPECT_TRUE(loop.run_for(60s));
  EXPECT_EQ(received, "ab!");  // 'c' arrived after the source was removed
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(RunLoopTest, SourceWaitsOnlyForTheEventsItIsSetTo) {
  RunLoop loop;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "x", 1), 1);
  int fired = 0;
  RunLoop::SourceId id = loop.add_fd(fds[0], POLLIN, [&](short) { ++fired; });
  loop.set_fd_events(id, 0);  // readable, but no longer asked for
  EXPECT_FALSE(loop.run_for(30ms));
  EXPECT_EQ(fired, 0);
  loop.set_fd_events(id, POLLIN);
  loop.add_timer(30ms, [&] { loop.stop(); });
  EXPECT_TRUE(loop.run_for(60s));
  EXPECT_GT(fired, 0);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(RunLoopTest, WorkerThreadsRunWorkOnTheLoopThreadAndWait) {
  RunLoop loop;
  std::thread::id loop_thread = std::this_thread::get_id();
  std::vector<std::thread::id> ran_on;
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    workers.emplace_back([&] {
      bool ran = loop.perform_and_wait([&] { ran_on.push_back(std::this_thread::get_id()); });
      EXPECT_TRUE(ran);
      // The work is complete when perform_and_wait returns.
      if (++finished == 4) loop.stop();
    });
  }
  EXPECT_TRUE(loop.run_for(60s));
  for (auto& worker : workers) worker.join();
  ASSERT_EQ(ran_on.size(), 4u);
  for (auto id : ran_on) EXPECT_EQ(id, loop_thread);
}

TEST(RunLoopTest, PerformAndWaitOnTheLoopThreadRunsAtOnce) {
  RunLoop loop;
  bool ran = false;
  EXPECT_TRUE(loop.perform_and_wait([&] { ran = true; }));
  EXPECT_TRUE(ran);
}

TEST(RunLoopTest, StopRequestedBeforeRunIsNotLost) {
  RunLoop loop;
  std::thread worker([&] { loop.stop(); });
  worker.join();
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(loop.run_for(60s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  // The request was used up by that run.
  EXPECT_FALSE(loop.run_for(10ms));
}

TEST(RunLoopTest, SigtermBecomesThePowerOffNotification) {
  RunLoop loop;
  int power_offs = 0;
  loop.on_power_off([&] {
    ++power_offs;
    loop.stop();
  });
  ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
  EXPECT_TRUE(loop.run_for(60s));
  EXPECT_EQ(power_offs, 1);
}

}  // namespace
}  // namespace platform
