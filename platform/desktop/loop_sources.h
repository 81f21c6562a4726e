// A desktop front end's sources in its framework's main loop: a watch on each descriptor of the
// session's connections, and on no other, and one timer at the session's next deadline. Every
// call into the session may open, replace or close connections and move its deadline, so the
// front end syncs after each. `Source` is the framework's handle of a source (movable), which
// removes the source when destroyed.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/desktop/desktop_session.h"

namespace platform::imk {

// How often a front end's loop ends the session's idle contexts (DesktopSession::expire_idle).
inline constexpr std::chrono::seconds kIdleCheckInterval{60};

// From `now` to `deadline`, rounded up to whole microseconds; zero for one passed.
std::chrono::microseconds delay_until(DesktopSession::Clock::time_point deadline,
                                      DesktopSession::Clock::time_point now);

template <typename Source>
class LoopSources {
 public:
  using Clock = DesktopSession::Clock;
  // Watches `fd` for input, a hang-up or an error.
  using WatchDescriptor = std::function<Source(int fd)>;
  // Fires once after `delay`.
  using StartTimer = std::function<Source(std::chrono::microseconds delay)>;

  LoopSources(WatchDescriptor watch, StartTimer start_timer)
      : watch_(std::move(watch)), start_timer_(std::move(start_timer)) {}

  void sync(const DesktopSession& session, Clock::time_point now) {
    sync(session.descriptors(), session.wake_at(), now);
  }

  // Watches exactly `descriptors` (a descriptor watched already keeps its source) and starts a
  // timer for `wake`, replacing the one before; no timer without a deadline.
  void sync(const std::vector<int>& descriptors, std::optional<Clock::time_point> wake,
            Clock::time_point now) {
    timer_.reset();
    if (wake) timer_.emplace(start_timer_(delay_until(*wake, now)));
    std::map<int, Source> kept;
    for (int fd : descriptors) {
      if (kept.count(fd) != 0) continue;
      auto found = watches_.find(fd);
      if (found != watches_.end()) {
        kept.insert(watches_.extract(found));
      } else {
        kept.emplace(fd, watch_(fd));
      }
    }
    // The descriptors left are those of connections gone: their sources go with them.
    watches_ = std::move(kept);
  }

 private:
  WatchDescriptor watch_;
  StartTimer start_timer_;
  std::map<int, Source> watches_;
  std::optional<Source> timer_;
};

}  // namespace platform::imk
