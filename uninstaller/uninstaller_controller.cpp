/*
 * Drives one uninstall from the window: the constructor wires the buttons, awakeFromNib shows
 * whether there is anything to remove, and uninstall checks the rights on the loop's thread before
 * starting remove on a worker. The worker runs the steps in order, pausing between them, and
 * routes every control change through on_main, which blocks until the loop has made it. stop_run,
 * called from power_off or the destructor, sets stopping_ and wakes the pause, so the run ends at
 * its next go_on check. preference_files_ is filled before the worker starts and only read
 * afterwards.
 */
#include "uninstaller/uninstaller_controller.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/process.h"
#include "platform/ui/screens.h"
#include "platform/workspace.h"
#include "uninstaller/bundle_identifiers.h"
#include "uninstaller/path_removal.h"
#include "uninstaller/uninstaller_log.h"

namespace kepuninstaller {

namespace fs = std::filesystem;
using platform::ui::Button;

UninstallerController::UninstallerController(Variant variant, Host host, UninstallerSettings settings)
    : variant_(variant), host_(std::move(host)), settings_(settings), texts_(host_.bundle) {
  // Empty hooks get their defaults here, so later code calls them without checking.
  if (!host_.effective_uid) host_.effective_uid = [] { return ::geteuid(); };
  if (!host_.remove) host_.remove = remove_target;
  window_ = make_window(program_name(variant_), host_.loop, texts_);
  // The actions capture this and run on the loop's thread, where working_ is kept.
  window_.yesButton->set_action([this](Button&) { uninstall(); });
  window_.noButton->set_action([this](Button&) { cancel(); });
  host_.windows.add(*window_.window);
}

UninstallerController::~UninstallerController() {
  // Stops the run first, so a worker sleeping in pause wakes and returns at its next go_on check
  // instead of finishing every step.
  stop_run();
  if (worker_.joinable()) {
    // The run waits for its control changes, which only the loop makes.
    while (!worker_done_.load()) host_.loop.run_for(std::chrono::milliseconds(20));
    // Joined only once worker_done_ is set, which the worker sets after its last on_main, so join
    // no longer waits on the loop.
    worker_.join();
  }
  // Unregistered only after the worker has ended, since the worker's changes still reach the
  // window until then.
  host_.windows.remove(*window_.window);
}

void UninstallerController::awakeFromNib() {
  window_.status->set_hidden(true);
  window_.progress->set_hidden(true);
  window_.keep->set_on(true);

  std::error_code error;
  const std::optional<Presence> installed = presence(bundle_target(), error);
  // Also true when presence gives no answer (nullopt); the inner test separates an answer of not
  // present from no answer at all.
  if (installed != Presence::Present) {
    if (installed) {
      window_.status->set_text(texts_(kNotInstalled));
    } else {
      // Something is there, but on a way this program will not walk (a link, no access).
      const std::string detail = bundle_target().full().string() + ": " + error.message();
      unlog("Cannot reach the input method: %s", detail.c_str());
      window_.status->set_text(texts_.format(kRemoveFailed, detail));
    }
    // With nothing to remove, only the quit button stays usable and the keep box is hidden.
    window_.status->set_hidden(false);
    window_.yesButton->set_enabled(false);
    window_.noButton->set_enabled(true);
    window_.noButton->set_title(texts_(kQuitTitle));
    window_.keep->set_hidden(true);
  }
  lay_out(window_);
  platform::ui::Window& window = *window_.window;
  const platform::ui::Rect visible = platform::ui::main_screen().visible_frame;
  // Centred across the visible frame with the vertical position kept: visible x 0 and width 1440
  // with a window 400 wide gives x 520.
  window.set_frame_origin({visible.x + (visible.width - window.frame().width) / 2, window.frame().y});
  window.make_key_and_order_front();
  window.display_reporting_errors();
}

void UninstallerController::cancel() { host_.quit(0); }

void UninstallerController::uninstall() {
  // A second start while a run is under way does nothing.
  if (working_) return;
  const bool keep = window_.keep->is_on();
  window_.yesButton->set_enabled(false);
  window_.noButton->set_enabled(false);
  window_.keep->set_enabled(false);
  window_.progress->set_indeterminate(true);
  window_.progress->start_animation();
  window_.status->set_text(texts_(kAuthorize));
  window_.status->set_hidden(false);
  redisplay();

  // Filled before the rights check because refusal reads it through user_data, and before the
  // bundles are removed.
  preference_files_ = preference_files_of({bundle_target().full(), plugin_target().full()});
  // One check for the whole run, before anything changes.
  if (const std::optional<std::string> why = refusal(keep)) {
    // refuse quits with kRefusedStatus; no worker is started and working_ stays false.
    refuse(*why);
    return;
  }
  // The bar turns from indeterminate to a range of kProgressSteps marks once the rights are
  // granted.
  window_.progress->set_indeterminate(false);
  window_.progress->set_min_value(0);
  window_.progress->set_max_value(kProgressSteps);
  window_.progress->set_double_value(0);
  window_.progress->set_hidden(false);
  redisplay();
  // Set on the loop's thread before the worker exists; keep is copied, so the worker sees the box
  // as it was when the run started.
  working_ = true;
  worker_ = std::thread([this, keep] { remove(keep); });
}

void UninstallerController::increaseProgress(double steps) {
  on_main([this, steps] { window_.progress->increment_by(steps); });
}

void UninstallerController::power_off() {
  if (!working_) {
    host_.quit(0);
    return;
  }
  // Read by the worker's final on_main, which quits after clearing working_.
  quit_after_run_ = true;
  stop_run();
}

void UninstallerController::stop_run() {
  {
    // Set under the pause's lock: a run between its check and its wait would miss the wake-up
    // and sleep its whole step.
    std::lock_guard lock(pause_mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
}

// --- The rights ----------------------------------------------------------------------------------

std::optional<std::string> UninstallerController::refusal(bool keep) const {
  // The administrator program checks only that it runs as root; no file is checked for it.
  if (variant_ == Variant::Admin) {
    const uid_t euid = host_.effective_uid();
    if (euid == 0) return std::nullopt;
    unlog("Uninstalling for all users needs administrator rights, and this program runs as "
          "user %u; nothing was changed.", static_cast<unsigned>(euid));
    return texts_(kNeedsAdmin);
  }
  // The bundle and the plug-in are always checked; the user's data only when it is to be removed.
  std::vector<Target> checked{bundle_target(), plugin_target()};
  if (!keep) {
    // The user's data behind a link is kept and the run says so at its end; the rest still goes.
    for (Target& target : user_data()) {
      if (!link_on_the_way(target)) checked.push_back(std::move(target));
    }
  }
  for (const Target& target : checked) {
    std::error_code error;
    // The first target without the right stops the check and names that target.
    if (may_remove(target, error)) continue;
    unlog("No right to remove %s (%s); nothing was changed.", target.full().c_str(),
          error.message().c_str());
    return texts_.format(kNeedsWriteAccess, target.full().string());
  }
  return std::nullopt;
}

void UninstallerController::refuse(const std::string& why) {
  window_.status->set_text(why);
  window_.progress->stop_animation();
  window_.progress->set_hidden(true);
  redisplay();
  // The program ends right after showing why.
  host_.quit(kRefusedStatus);
}

Target UninstallerController::bundle_target() const { return system_target(host_.root, kInputMethodBundle); }

Target UninstallerController::plugin_target() const { return system_target(host_.root, kQuickLookPlugin); }

std::vector<Target> UninstallerController::user_data() const {
  // Without a home folder no data target exists, so neither the check nor the run touches the
  // user's data.
  if (!host_.home) return {};
  return user_targets(*host_.home, preference_files_);
}

// --- The run -------------------------------------------------------------------------------------

void UninstallerController::remove(bool keep) {
  // The steps sit in a lambda so that an early return still reaches the closing on_main and
  // worker_done_.
  const auto run = [&] {
    // Each step is followed by a mark, a pause that a power-off cuts short, and a check whether to
    // go on.
    switch_input_source();
    increaseProgress(1);
    pause();
    if (!go_on()) return;

    set_status(texts_(kKillProcess));
    // The processes sent SIGTERM are passed on, so the data is removed only once they have ended.
    const std::vector<SystemProcess> stopped = stop_programs();
    increaseProgress(1);
    pause();
    if (!go_on()) return;

    set_status(texts_(kRemoveObject));
    // False only for the user program, which has already shown the failure; the run then ends
    // without finish.
    if (!remove_objects()) return;
    // The user program marks the removal, the administrator program the user's data.
    if (variant_ == Variant::User || !keep) {
      // The user program makes three marks; the administrator program keeping the data makes two.
      // finish fills the bar to four either way.
      increaseProgress(1);
      pause();
    }
    if (!go_on()) return;
    // With the data kept, nothing under the home folder is touched.
    const std::string done = keep ? texts_(kRemoveDone) : remove_user_data(stopped);
    finish(done);
  };
  run();
  // Runs whether the run finished or stopped early, so working_ is always cleared.
  on_main([this] {
    working_ = false;
    if (quit_after_run_) host_.quit(0);
  });
  // Set after the last on_main, so the destructor stops turning the loop only when no change is
  // still pending.
  worker_done_ = true;
}

void UninstallerController::pause() {
  std::unique_lock lock(pause_mutex_);
  // The predicate ends the wait at once when stopping_ is already set, and on any wake-up after it
  // is set; otherwise the wait lasts step_wait.
  wake_.wait_for(lock, millis(settings_.step_wait), [this] { return stopping_.load(); });
}

void UninstallerController::redisplay() {
  lay_out(window_);
  window_.window->display_reporting_errors();
}

void UninstallerController::on_main(const std::function<void()>& change) {
  // change is taken by reference, which holds because perform_and_wait returns only after the loop
  // has run it.
  host_.loop.perform_and_wait([&] {
    change();
    redisplay();
  });
}

void UninstallerController::set_status(const std::string& text) {
  // text is captured by reference, which holds because on_main waits for the change.
  on_main([this, &text] {
    window_.status->set_text(text);
    window_.status->set_hidden(false);
  });
}

void UninstallerController::switch_input_source() {
  set_status(texts_(kSwitchSource));
  unlog("ASCII input source is '%s'. Switch to this language input source.", kAsciiInputSource);
  std::error_code error;
  // A failed switch is only logged; the run goes on.
  if (!platform::workspace::select_input_source(kAsciiInputSource, error)) {
    unlog("Get the current ASCII input source failed! (%s)", error.message().c_str());
  }
}

std::vector<SystemProcess> UninstallerController::stop_programs() {
  const fs::path bundle = bundle_target().full();
  // The user program stops the user's own programs only.
  const std::optional<uid_t> owner =
      variant_ == Variant::User ? std::optional<uid_t>(::getuid()) : std::nullopt;
  std::vector<SystemProcess> stopped;
  // Only SIGTERM is sent; the user program limits the search to processes of its real user id, the
  // administrator program to none. A process already gone (ESRCH) is neither logged nor recorded.
  const auto stop = [&](const SystemProcess& process) {
    std::error_code error;
    if (platform::process::send_signal(process.pid, SIGTERM, error)) {
      stopped.push_back(process);
    } else if (error != std::errc::no_such_process) {
      unlog("Error kill process: %d (%s, pid %d)", error.value(), process.name.c_str(),
            static_cast<int>(process.pid));
    }
  };
  // The named programs are stopped in the order process_names gives them.
  for (const std::string& name : process_names()) {
    unlog("Shutdown process \"%s\"", name.c_str());
    for (const SystemProcess& process : find_system_processes(bundle, name, owner)) stop(process);
  }
  // Whatever else runs from the bundle about to go: a companion added later, or one started
  // again meanwhile by a program stopped above.
  for (const SystemProcess& process : find_processes_inside(bundle, owner)) {
    // Pid and start time are both compared, so a pid reused by a new process is not taken as
    // already stopped.
    const bool seen = std::any_of(stopped.begin(), stopped.end(), [&](const SystemProcess& done) {
      return done.pid == process.pid && done.start_time == process.start_time;
    });
    if (seen) continue;
    unlog("Shutdown process \"%s\"", process.name.c_str());
    stop(process);
  }
  return stopped;
}

bool UninstallerController::remove_objects() {
  std::error_code bundle_error;
  unlog("Remove file '%s'.", bundle_target().full().c_str());
  // host_.remove is remove_target unless a test replaced it.
  const bool bundle_removed = host_.remove(bundle_target(), bundle_error);
  if (!bundle_removed) {
    unlog("Error remove file: %d (%s: %s)", bundle_error.value(), bundle_target().full().c_str(),
          bundle_error.message().c_str());
  }
  // The plug-in goes even when the bundle could not; its failure is only logged.
  std::error_code plugin_error;
  unlog("Remove file '%s'.", plugin_target().full().c_str());
  if (!host_.remove(plugin_target(), plugin_error)) {
    unlog("Error remove file: %d (%s: %s)", plugin_error.value(), plugin_target().full().c_str(),
          plugin_error.message().c_str());
  }
  // The administrator program goes on even when the bundle stayed; the user program stops here.
  if (bundle_removed || variant_ == Variant::Admin) return true;

  // The error may be empty when removal failed without setting it; a general text is shown then.
  const std::string detail = bundle_error
                                 ? bundle_target().full().string() + ": " + bundle_error.message()
                                 : texts_(kUnknownError);
  // The quit button is enabled again, since the run ends here without finish.
  on_main([this, &detail] {
    window_.status->set_text(texts_.format(kRemoveFailed, detail));
    window_.status->set_hidden(false);
    window_.progress->stop_animation();
    window_.noButton->set_title(texts_(kQuitTitle));
    window_.noButton->set_enabled(true);
  });
  return false;
}

std::string UninstallerController::remove_user_data(const std::vector<SystemProcess>& stopped) {
  // An unset or relative HOME keeps the data rather than resolving anything against the working
  // folder.
  if (!host_.home) {
    unlog("The home folder is unknown (HOME is unset or relative); the user's data was kept.");
    return texts_(kDataKeptNoHome);
  }
  set_status(texts_(kRemoveUser));
  // The server writes the data folder until it ends; removing it before would leave a
  // half-written folder behind, or have it made again.
  if (!wait_until_ended(stopped, millis(settings_.exit_wait))) {
    // Reached when the wait timed out: the first process still running is named and the data kept;
    // if all have ended by now, removal goes on.
    for (const SystemProcess& process : stopped) {
      if (has_ended(process)) continue;
      unlog("%s (pid %d) did not end; the user's data was kept.", process.name.c_str(),
            static_cast<int>(process.pid));
      return texts_.format(kDataKeptRunning, process.name);
    }
  }
  // Every target behind a link is skipped and logged, but only the first link is named in the
  // final text.
  std::optional<fs::path> first_link;
  for (const Target& target : user_data()) {
    if (const std::optional<fs::path> link = link_on_the_way(target)) {
      unlog("%s is a link, which is not followed; %s was kept.", link->c_str(), target.full().c_str());
      if (!first_link) first_link = link;
      continue;
    }
    std::error_code error;
    // The administrator program skips absent targets silently and logs only what it removes; the
    // user program calls remove for each target.
    if (variant_ == Variant::Admin) {
      if (presence(target, error) != Presence::Present) continue;
      unlog("Remove file '%s'.", target.full().c_str());
    }
    // A failed removal is only logged; the run still ends with the done text unless a link was
    // met.
    if (!host_.remove(target, error)) {
      unlog("Error remove file: %d (%s: %s)", error.value(), target.full().c_str(),
            error.message().c_str());
    }
  }
  // A kept link takes precedence over the done text.
  if (first_link) return texts_.format(kDataKeptLink, first_link->string());
  return texts_(kRemoveDone);
}

void UninstallerController::finish(const std::string& status) {
  on_main([this, &status] {
    // Fills the bar whatever number of marks the run made.
    window_.progress->set_double_value(window_.progress->max_value());
    window_.status->set_text(status);
    window_.status->set_hidden(false);
    window_.progress->stop_animation();
    window_.noButton->set_title(texts_(kQuitTitle));
    window_.noButton->set_enabled(true);
  });
}

}  // namespace kepuninstaller
