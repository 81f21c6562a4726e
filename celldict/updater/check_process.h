// Makes each check in a run of the checker program, which lies beside the updater in its
// bundle: the updater itself then links and holds only what waiting needs, and everything a
// check loads leaves with the checker's process.
//
// The checker writes one byte to descriptor 3 once its check is done ('R' when the check was
// recorded); a notice it shows may keep it running a few seconds more, and a thread of this
// object reaps it when it ends. It dies with the thread that started it.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>

#include "celldict/updater/check_runner.h"

namespace kepcelldictupdater {

inline constexpr const char* kCheckerName = "KepCellDictChecker";
inline constexpr char kRecordedReport = 'R';
inline constexpr char kNotRecordedReport = 'N';

class CheckProcess : public CheckRunner {
 public:
  explicit CheckProcess(std::filesystem::path checker);
  // Cancels a check under way and waits until the checker has ended.
  ~CheckProcess() override;
  CheckProcess(const CheckProcess&) = delete;
  CheckProcess& operator=(const CheckProcess&) = delete;

  bool run(std::int64_t decided_at) override;
  // SIGTERM to the checker: it aborts its transfer and ends without recording the check.
  void cancel() override;
  // SIGKILL to the checker, and back once it has ended.
  void end_now() override;

 private:
  // Waits until the checker started last has been reaped.
  void join_reaper();
  void reap(pid_t child);

  std::filesystem::path checker_;
  std::mutex mutex_;
  std::condition_variable ended_;
  // The running checker, until it is reaped; 0 when none. Signals go to it only under
  // `mutex_`, and it is reaped only under `mutex_`, so they never reach a reused pid.
  pid_t child_ = 0;
  bool cancelled_ = false;
  std::thread reaper_;
};

}  // namespace kepcelldictupdater
