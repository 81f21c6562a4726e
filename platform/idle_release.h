// Memory a serving program gives back once it has been idle for a while. While requests come at
// typing speed, a program keeps what it touched (mapped file pages, freed heap): giving it back
// would cost the next request. Once no request has come for a moment, it can go, and the first
// request after the pause maps again only what it reads.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/runloop.h"

namespace platform {

// How long the programs of the system wait after a request before giving memory back: longer
// than the pauses inside a run of typing, so a key seldom finds its pages gone.
inline constexpr std::chrono::milliseconds kRestAfterRequests{5000};

// Runs `release` on the loop once `quiet` has passed without a call to busy(), then not again
// until the next busy(). Costs a request one clock reading; no timer is moved per request.
class IdleRelease {
 public:
  IdleRelease(RunLoop& loop, std::chrono::milliseconds quiet, std::function<void()> release);
  ~IdleRelease();
  IdleRelease(const IdleRelease&) = delete;
  IdleRelease& operator=(const IdleRelease&) = delete;

  // A request was served now.
  void busy();

 private:
  void wake();

  RunLoop& loop_;
  std::chrono::milliseconds quiet_;
  std::function<void()> release_;
  RunLoop::SourceId timer_ = 0;
  RunLoop::Clock::time_point last_busy_;
};

// Takes the pages of a read-only file mapping out of the process: they stay in the page cache,
// and the next read maps them again. Never for a writable private mapping (its changes would be
// lost). False (errno set) when the range is not mapped.
bool release_mapped_pages(const void* address, std::size_t length);

// The same for the read-only file mappings of libraries the program does not map itself (a font
// library's font files): each one whose path `wanted` accepts and that holds no page of its own
// (nothing copied on write) is released. Only in a program of one thread, where nothing maps or
// unmaps while the list is read; returns how many were released (0 with more threads).
int release_read_only_files(const std::function<bool(std::string_view path)>& wanted);

}  // namespace platform
