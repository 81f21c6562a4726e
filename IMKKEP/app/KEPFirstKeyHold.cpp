#include "IMKKEP/app/KEPFirstKeyHold.h"

#include "IMKKEP/base/server_state.h"
#include "IMKKEP/companions/KEPCompanions.h"

namespace imkkep {

KEPFirstKeyHold::KEPFirstKeyHold(platform::RunLoop& loop, std::chrono::milliseconds longest)
    : loop_(loop) {
  KEPSetCompanionLoop(&held_);
  deadline_ = loop_.add_timer(longest, [this] { release(); });
  // The answer is written while the key's request is served; a timer posted then fires after it,
  // in the same turn of the loop.
  gKeyAnswered = [this] {
    if (release_posted_) return;
    release_posted_ = true;
    loop_.add_timer(std::chrono::milliseconds(0), [this] { release(); });
  };
}

KEPFirstKeyHold::~KEPFirstKeyHold() {
  if (released_) return;
  loop_.cancel_timer(deadline_);
  gKeyAnswered = nullptr;
  KEPSetCompanionLoop(nullptr);
}

void KEPFirstKeyHold::release() {
  if (released_) return;
  released_ = true;
  loop_.cancel_timer(deadline_);
  gKeyAnswered = nullptr;
  held_.run_due();
  KEPSetCompanionLoop(&loop_);
}

}  // namespace imkkep
