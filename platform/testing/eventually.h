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

}  // namespace platform::testing_support
