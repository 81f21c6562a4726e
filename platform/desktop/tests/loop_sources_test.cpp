// A front end's main-loop sources follow the session: one watch per descriptor, kept while the
// descriptor stays, removed with it, and one timer at the next deadline.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/desktop/loop_sources.h"

namespace platform::imk {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using Clock = DesktopSession::Clock;

// What the fake main loop did, in order: "watch 5", "timer 1500", "remove watch 5" ...
struct LoopLog {
  std::vector<std::string> events;
  std::vector<std::string> take() { return std::exchange(events, {}); }
};

// A source handle that says when it is removed.
class FakeSource {
 public:
  FakeSource(LoopLog& log, std::string name) : log_(&log), name_(std::move(name)) {}
  FakeSource(FakeSource&& other) noexcept
      : log_(std::exchange(other.log_, nullptr)), name_(std::move(other.name_)) {}
  FakeSource& operator=(FakeSource&&) = delete;
  ~FakeSource() {
    if (log_ != nullptr) log_->events.push_back("remove " + name_);
  }

 private:
  LoopLog* log_;
  std::string name_;
};

LoopSources<FakeSource> fake_sources(LoopLog& log) {
  return LoopSources<FakeSource>(
      [&log](int fd) {
        log.events.push_back("watch " + std::to_string(fd));
        return FakeSource(log, "watch " + std::to_string(fd));
      },
      [&log](std::chrono::microseconds delay) {
        log.events.push_back("timer " + std::to_string(delay.count()));
        return FakeSource(log, "timer");
      });
}

TEST(LoopSourcesTest, WatchesExactlyTheSessionsDescriptorsKeepingThoseWatchedAlready) {
  LoopLog log;
  const Clock::time_point now = Clock::now();
  {
    LoopSources<FakeSource> sources = fake_sources(log);
    sources.sync({5, 7}, std::nullopt, now);
    EXPECT_THAT(log.take(), ElementsAre("watch 5", "watch 7"));
    // The same descriptors again: nothing changes in the loop.
    sources.sync({7, 5}, std::nullopt, now);
    EXPECT_THAT(log.take(), IsEmpty());
    // A connection replaced (7 closed, 9 opened), one listed twice: each watched once.
    sources.sync({5, 9, 9}, std::nullopt, now);
    EXPECT_THAT(log.take(), UnorderedElementsAre("watch 9", "remove watch 7"));
    sources.sync({}, std::nullopt, now);
    EXPECT_THAT(log.take(), UnorderedElementsAre("remove watch 5", "remove watch 9"));
    sources.sync({3}, std::nullopt, now);
    log.take();
  }
  // The sources go with the front end's.
  EXPECT_THAT(log.take(), ElementsAre("remove watch 3"));
}

TEST(LoopSourcesTest, OneTimerAtTheNextDeadlineReplacedAtEachSync) {
  LoopLog log;
  const Clock::time_point now = Clock::now();
  LoopSources<FakeSource> sources = fake_sources(log);
  sources.sync({}, now + 1500us, now);
  EXPECT_THAT(log.take(), ElementsAre("timer 1500"));
  // A deadline that moved: the timer before is removed, whether or not it fired.
  sources.sync({}, now + 2ms, now + 1ms);
  EXPECT_THAT(log.take(), ElementsAre("remove timer", "timer 1000"));
  // No deadline: no timer.
  sources.sync({}, std::nullopt, now);
  EXPECT_THAT(log.take(), ElementsAre("remove timer"));
  sources.sync({}, std::nullopt, now);
  EXPECT_THAT(log.take(), IsEmpty());
}

TEST(LoopSourcesTest, DelaysRoundUpAndAPassedDeadlineIsDueAtOnce) {
  struct Case {
    Clock::duration until;
    std::chrono::microseconds delay;
  };
  const Case cases[] = {
      {0ns, 0us}, {1ns, 1us}, {999ns, 1us}, {1000ns, 1us}, {1001ns, 2us}, {-5ms, 0us}, {2s, 2s},
  };
  const Clock::time_point now = Clock::now();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.until.count());
    EXPECT_EQ(delay_until(now + test.until, now), test.delay);
  }
}

}  // namespace
}  // namespace platform::imk
