// The updater's controller: decides when to ask the update service for newer versions of the
// installed cell dictionaries (once a day, or at once on request) and has its check runner
// make each check; it observes UPDATE and SHUTDOWN and says when a requested check is done.
// It holds only what waiting needs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "celldict/updater/check_runner.h"
#include "celldict/updater/updater_settings.h"
#include "platform/notify.h"

namespace kepcelldictupdater {

// Exit status of a SHUTDOWN; a POSIX parent sees it modulo 256 (17).
inline constexpr int kShutdownStatus = 273;

class KepCellDictUpdaterController {
 public:
  // What the controller needs from its process; tests give their own.
  struct Host {
    // Makes the checks; outlives the controller.
    CheckRunner& checks;
    // Ends the process at once with the status (no clean-up); _exit unless a test says.
    std::function<void(int status)> exit_now;
    // The Unix time now; time(nullptr) unless a test says.
    std::function<std::int64_t()> now;
  };

  KepCellDictUpdaterController(Host host, UpdaterSettings settings);
  // Stops the checker thread (a check under way is cancelled) and waits for it.
  ~KepCellDictUpdaterController();
  KepCellDictUpdaterController(const KepCellDictUpdaterController&) = delete;
  KepCellDictUpdaterController& operator=(const KepCellDictUpdaterController&) = delete;

  // Observes UPDATE and SHUTDOWN on `center` (when given) and starts the checker thread.
  void awakeFromNib(platform::notify::DistributedCenter* center);

  // "UPDATE": a check at once (within a wait step).
  void updateNow();
  // "SHUTDOWN": a check under way and the process end at once, with kShutdownStatus.
  void shutdown();
  bool force_update_requested() const;

  // The checks that reached the service and were recorded, for tests.
  int completed_checks() const { return completed_checks_.load(); }

 private:
  void checker();
  // True once the thread is to end.
  bool stopping() const { return stopping_.load(); }
  // Sleeps for `duration` unless the controller stops, or (with `cut_by_request`) a check is
  // requested meanwhile; whether one is requested.
  bool wait(Seconds duration, bool cut_by_request);
  // The request, cleared as the checker decides on a check: one that comes during the check
  // stays for the next.
  bool take_request();
  bool check_due(bool requested, std::int64_t now);

  Host host_;
  UpdaterSettings settings_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex wait_mutex_;
  // A check was asked for; set by the main thread, taken by the checker, under wait_mutex_.
  bool update_requested_ = false;
  std::condition_variable wake_;
  std::atomic<int> completed_checks_{0};
  std::thread checker_;
  // Last, so they go first: no notification reaches a controller on its way out.
  platform::notify::ObserverHandle updateObserver_;
  platform::notify::ObserverHandle shutdownObserver_;
};

}  // namespace kepcelldictupdater
