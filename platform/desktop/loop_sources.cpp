/*
 * Converts the time left until a session deadline into a non-negative timer delay for the front
 * end's loop.
 */
#include "platform/desktop/loop_sources.h"

#include <algorithm>

namespace platform::imk {

std::chrono::microseconds delay_until(DesktopSession::Clock::time_point deadline,
                                      DesktopSession::Clock::time_point now) {
  // Rounding up keeps the timer from firing before the deadline: 1500 ns left gives 2 µs; a passed
  // deadline gives zero.
  return std::max(std::chrono::ceil<std::chrono::microseconds>(deadline - now),
                  std::chrono::microseconds(0));
}

}  // namespace platform::imk
