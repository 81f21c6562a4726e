// Waiting in a test for something another thread or process comes to do.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace platform::testing_support {

// Generous for a loaded machine where programs start slowly: only a failing test waits this long.
inline constexpr std::chrono::seconds kEventBound{90};

// Polls `condition` until it holds or `bound` passes; true when it came to hold.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds bound = kEventBound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A time-out under test raised so far above what the work needs that only a wait for it
// reaches it.
inline constexpr std::chrono::seconds kRaisedTimeout{60};
inline constexpr int kRaisedTimeoutMs = static_cast<int>(std::chrono::milliseconds(kRaisedTimeout).count());

// Whether `action` came back before `timeout` passed. An action that waits out a time-out of
// `timeout` takes at least that long, so with the time-out under test raised far above what
// the work needs on any machine, this tells "failed at once" from "waited, then gave up"
// without timing the machine's speed.
inline bool returns_before(std::chrono::milliseconds timeout, const std::function<void()>& action) {
  const auto started = std::chrono::steady_clock::now();
  action();
  return std::chrono::steady_clock::now() - started < timeout;
}

}  // namespace platform::testing_support
