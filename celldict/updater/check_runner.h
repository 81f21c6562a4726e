// Where the updater's checks are made. The program makes each one in a process of its own
// (CheckProcess), so that while it waits it holds none of the transfer, builder and drawing
// libraries a check needs; tests make them in their own process.
#pragma once

#include <cstdint>

namespace kepcelldictupdater {

class CheckRunner {
 public:
  virtual ~CheckRunner() = default;
  // Makes the check decided on at the Unix time `decided_at`: asks the service, stages what it
  // names, announces it and records the check. Returns once that work is done (a notice it
  // shows may still be on the screen); true when the check was recorded.
  virtual bool run(std::int64_t decided_at) = 0;
  // Asks a check under way to stop soon; any thread.
  virtual void cancel() = 0;
  // Ends a check under way at once and without clean-up, before the program ends the same way.
  virtual void end_now() = 0;
};

}  // namespace kepcelldictupdater
