#include "IMKKEP/companions/KEPCompanionWatch.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace imkkep {
namespace {

// Readable once the process has ended (reaped or not).
bool ended(int pidfd) {
  pollfd entry{pidfd, POLLIN, 0};
  return ::poll(&entry, 1, 0) != 0;
}

}  // namespace

bool KEPCompanionWatch::runs(const std::string& program) {
  auto found = watched_.find(program);
  if (found == watched_.end()) return false;
  if (!ended(found->second.get())) return true;
  watched_.erase(found);
  return false;
}

void KEPCompanionWatch::watch(const std::string& program, pid_t pid) {
  // Close-on-exec by default: the programs started later do not inherit it.
  platform::UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (pidfd) {
    watched_[program] = std::move(pidfd);
  } else {
    watched_.erase(program);
  }
}

}  // namespace imkkep
