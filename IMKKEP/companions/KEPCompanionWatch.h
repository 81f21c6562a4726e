// Which companion programs run, known without looking through the process table while their
// processes live: each process found or started is watched through a process descriptor, which
// the kernel makes readable when that process ends. Asking after a watched program that still
// runs costs one poll; only a program that was never seen, or whose process has ended, is looked
// for again. A program just started counts as running at once, before the process table shows
// it whole (its environment reads empty until its start has gone further).
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

#include "platform/unique_fd.h"

namespace imkkep {

class KEPCompanionWatch {
 public:
  // Whether the process watched for `program` still runs; an ended one is forgotten.
  bool runs(const std::string& program);
  // Watches `pid` as `program`'s process, in place of any before. Nothing is watched where the
  // kernel gives no process descriptors (the program is then looked for each time).
  void watch(const std::string& program, pid_t pid);
  void forget_all() { watched_.clear(); }

 private:
  std::map<std::string, platform::UniqueFd> watched_;
};

}  // namespace imkkep
