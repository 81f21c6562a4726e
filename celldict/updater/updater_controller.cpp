/*
 * Runs the dictionary checks on a background thread and feeds it update requests from distributed
 * notifications. awakeFromNib registers the UPDATE and SHUTDOWN observers and starts the checker,
 * which waits first_delay and then loops. Each round takes any pending request, runs a check
 * through the host when one is due, announces when a request was taken, then waits wait_steps
 * times wait_step, cut short by a new request. update_requested_ and stopping_ are shared under
 * wait_mutex_ and signalled through wake_; the destructor stops and joins the thread.
 */
#include "celldict/updater/updater_controller.h"

#include <unistd.h>

#include <ctime>
#include <optional>
#include <utility>

#include "celldict/update/update_log.h"
#include "celldict/updater/announce.h"
#include "celldict/updater/check_schedule.h"

namespace kepcelldictupdater {

using celldict::update::updlog;

namespace {

constexpr const char* kObservedObject = "KEP_CELL_DICT_UPDATER";

}  // namespace

KepCellDictUpdaterController::KepCellDictUpdaterController(Host host, UpdaterSettings settings)
    : host_(std::move(host)), settings_(std::move(settings)) {
  // Without a host hook, exit ends the process at once and skips destructors.
  if (!host_.exit_now) host_.exit_now = [](int status) { ::_exit(status); };
  if (!host_.now) host_.now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
}

KepCellDictUpdaterController::~KepCellDictUpdaterController() {
  {
    std::lock_guard lock(wait_mutex_);
    // Set under the lock before the notify, so a waiter cannot test the predicate and then miss
    // the wake.
    stopping_ = true;
  }
  wake_.notify_all();
  // Ends a running check so that the join can return.
  host_.checks.cancel();
  if (checker_.joinable()) checker_.join();
}

void KepCellDictUpdaterController::awakeFromNib(platform::notify::DistributedCenter* center) {
  if (center != nullptr) {
    updateObserver_ = center->add_observer("UPDATE", std::string(kObservedObject),
                                           [this](const platform::notify::Notification&) { updateNow(); });
    shutdownObserver_ = center->add_observer("SHUTDOWN", std::string(kObservedObject),
                                             [this](const platform::notify::Notification&) { shutdown(); });
  }
  checker_ = std::thread([this] { checker(); });
}

void KepCellDictUpdaterController::updateNow() {
  updlog("Receive Force Update message...");
  {
    std::lock_guard lock(wait_mutex_);
    update_requested_ = true;
  }
  wake_.notify_all();
}

bool KepCellDictUpdaterController::force_update_requested() const {
  std::lock_guard lock(wait_mutex_);
  return update_requested_;
}

bool KepCellDictUpdaterController::take_request() {
  std::lock_guard lock(wait_mutex_);
  return std::exchange(update_requested_, false);
}

void KepCellDictUpdaterController::shutdown() {
  updlog("Receive shutdown notification....");
  host_.checks.end_now();
  host_.exit_now(kShutdownStatus);
}

bool KepCellDictUpdaterController::wait(Seconds duration, bool cut_by_request) {
  std::unique_lock lock(wait_mutex_);
  wake_.wait_for(lock, duration, [&] { return stopping() || (cut_by_request && update_requested_); });
  // Reports a pending request whether or not it ended the wait early.
  return update_requested_;
}

void KepCellDictUpdaterController::checker() {
  std::int64_t decided_at = host_.now();
  // Not cut short by requests; one that arrives now is still taken in the first round.
  wait(settings_.first_delay, /*cut_by_request=*/false);
  while (!stopping()) {
    const bool requested = take_request();
    // completed_checks_ counts only the runs that report success.
    if (check_due(requested, decided_at) && host_.checks.run(decided_at)) ++completed_checks_;
    if (stopping()) return;
    if (requested) {
      updlog("Post force update done message...");
      post_dictionaries_updated();
    }
    for (std::int64_t step = 0; step < settings_.wait_steps && !stopping(); ++step) {
      if (wait(settings_.wait_step, /*cut_by_request=*/true)) break;
    }
    decided_at = host_.now();
  }
}

bool KepCellDictUpdaterController::check_due(bool requested, std::int64_t now) {
  std::optional<platform::ui::UserDefaults> defaults = open_user_defaults();
  // Reads LAST_CHECK anew each round; unreadable defaults count as no record, which makes a check
  // due.
  return kepcelldictupdater::check_due(requested, defaults ? defaults->integer(kLastCheckKey) : std::nullopt,
                                       now, settings_.check_interval.count());
}

}  // namespace kepcelldictupdater
