#include "IMKKEP/app/KEPFirstKeyHold.h"

#include "IMKKEP/base/server_state.h"
#include "IMKKEP/companions/KEPCompanions.h"

namespace imkkep {

KEPFirstKeyHold::KEPFirstKeyHold(platform::RunLoop& loop, std::chrono::milliseconds longest)
    : loop_(loop) {
  KEPSetCompanionLoop(&loop_);
  KEPHoldCompanionChecks(&held_);
  deadline_ = loop_.add_timer(longest, [this] { release(); });
  // The answer is written while the key's request is served; a timer posted then fires after it,
  // in the same turn of the loop.
  gServer.key_answered = [this] {
    if (release_posted_) return;
    release_posted_ = true;
    release_timer_ = loop_.add_timer(std::chrono::milliseconds(0), [this] { release(); });
  };
}

KEPFirstKeyHold::~KEPFirstKeyHold() {
  if (released_) return;
  loop_.cancel_timer(deadline_);
  if (release_posted_) loop_.cancel_timer(release_timer_);
  gServer.key_answered = nullptr;
  KEPHoldCompanionChecks(nullptr);
  KEPSetCompanionLoop(nullptr);
}

void KEPFirstKeyHold::release() {
  if (released_) return;
  released_ = true;
  loop_.cancel_timer(deadline_);
  gServer.key_answered = nullptr;
  // The hold ends first, so that anything a held check asks for goes to the loop.
  KEPHoldCompanionChecks(nullptr);
  held_.run_due();
}

}  // namespace imkkep
