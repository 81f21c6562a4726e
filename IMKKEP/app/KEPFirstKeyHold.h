// Holds the updaters' checks back at start-up until the first key has been answered. A check
// looks through the running programs and may start one, a few milliseconds the first key would
// otherwise wait for: the server's loop runs a check posted to it as soon as a poll finds
// nothing to read, which at start-up falls between a client's activation and its first key.
#pragma once

#include <chrono>

#include "platform/runloop.h"

namespace imkkep {

class KEPFirstKeyHold {
 public:
  // From now on the updaters' checks wait on a loop of the hold's own. They are let go on
  // `loop` once the first key's answer has gone back, or `longest` after start-up when no key
  // came; from then on they run from `loop` as posted. Ended before that, the hold drops what
  // it held.
  KEPFirstKeyHold(platform::RunLoop& loop, std::chrono::milliseconds longest);
  ~KEPFirstKeyHold();
  KEPFirstKeyHold(const KEPFirstKeyHold&) = delete;
  KEPFirstKeyHold& operator=(const KEPFirstKeyHold&) = delete;

  bool released() const { return released_; }

 private:
  void release();

  platform::RunLoop& loop_;
  platform::RunLoop held_;
  platform::RunLoop::SourceId deadline_ = 0;
  platform::RunLoop::SourceId release_timer_ = 0;
  bool release_posted_ = false;
  bool released_ = false;
};

}  // namespace imkkep
