// The window controller both uninstallers share: one window with a status line, a progress
// bar, a check box to keep the user's data and two buttons. Uninstalling checks the program's
// rights once, then, on a thread of its own, switches the keyboard to an ASCII source, stops
// this system's programs, removes the input method and the previewer plug-in and, unless kept,
// the user's data folder and settings files. Every control change is made on the run loop's
// thread, and the worker waits for it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/bundle.h"
#include "platform/runloop.h"
#include "platform/ui/controls.h"
#include "platform/ui/progress_indicator.h"
#include "platform/ui/window.h"
#include "platform/ui/window_registry.h"
#include "uninstaller/system_processes.h"
#include "uninstaller/uninstall_targets.h"
#include "uninstaller/uninstaller_settings.h"
#include "uninstaller/uninstaller_texts.h"
#include "uninstaller/uninstaller_window.h"

namespace kepuninstaller {

// The exit status of a run refused for want of rights (EX_NOPERM).
inline constexpr int kRefusedStatus = 77;
// The keyboard the user is left with.
inline constexpr const char* kAsciiInputSource = "US";
// The bar's range: one mark per step.
inline constexpr double kProgressSteps = 4;

class UninstallerController {
 public:
  // What the controller needs from its process; tests give their own.
  struct Host {
    platform::RunLoop& loop;
    platform::ui::WindowRegistry& windows;
    // The program's bundle, for its interface strings; may be null.
    const platform::Bundle* bundle = nullptr;
    // Ends the program's run with the exit status.
    std::function<void(int status)> quit;
    // The root prefix and the home folder (nullopt: unknown, the user's data is left alone).
    std::filesystem::path root;
    std::optional<std::filesystem::path> home;
    // geteuid unless a test says.
    std::function<uid_t()> effective_uid;
    // remove_target unless a test says.
    std::function<bool(const Target& target, std::error_code& error)> remove;
  };

  UninstallerController(Variant variant, Host host, UninstallerSettings settings);
  // Stops a run under way at its next step, waits for it (running the loop meanwhile, so
  // that the run's control changes are made) and closes the window.
  ~UninstallerController();
  UninstallerController(const UninstallerController&) = delete;
  UninstallerController& operator=(const UninstallerController&) = delete;

  // Builds and shows the window: ready to uninstall, or, with the input method missing, only
  // able to quit.
  void awakeFromNib();
  // The cancel (later quit) button: ends the program.
  void cancel();
  // The uninstall button: checks the rights once, then starts the run on its own thread.
  void uninstall();
  // Advances the bar by `steps`; on the loop's thread.
  void increaseProgress(double steps);
  // Power-off: quits at once, or, during a run, once the run stopped at its next step.
  void power_off();

  bool is_working() const { return working_; }
  platform::ui::Window& window() { return *window_.window; }

 private:
  // The run (on its own thread); `keep` is the check box as it was when it started.
  void remove(bool keep);
  // Whether the run may go on: false once a power-off asked it to stop.
  bool go_on() const { return !stopping_.load(); }
  // Sleeps for the step wait, cut short by a power-off.
  void pause();
  // Asks the run to stop at its next step, waking it from a pause.
  void stop_run();
  // Lays the window out for its texts as they are now and displays it; on the loop's thread.
  void redisplay();
  // Runs `change` on the loop's thread, redisplays the window and waits.
  void on_main(const std::function<void()>& change);
  void set_status(const std::string& text);

  // The steps of a run.
  void switch_input_source();
  std::vector<SystemProcess> stop_programs();
  // Removes the input method and the plug-in; false, with the bundle's failure shown, when
  // the user program could not remove the bundle.
  bool remove_objects();
  // The user's data; the text to end with (REMOVE_DONE, or why the data stayed).
  std::string remove_user_data(const std::vector<SystemProcess>& stopped);
  void finish(const std::string& status);

  // The rights to run: nullopt when granted, else the text saying why not.
  std::optional<std::string> refusal(bool keep) const;
  void refuse(const std::string& why);
  Target bundle_target() const;
  Target plugin_target() const;
  // The user's data folder and the programs' settings files.
  std::vector<Target> user_data() const;

  Variant variant_;
  Host host_;
  UninstallerSettings settings_;
  Texts texts_;
  UninstallerWindow window_;

  // The settings files of the staged programs, read as a run starts (before the bundles go).
  std::vector<std::string> preference_files_;

  // Loop thread only.
  bool working_ = false;
  bool quit_after_run_ = false;
  std::thread worker_;
  // Set by the worker as its last act; read by the destructor.
  std::atomic<bool> worker_done_{false};
  std::atomic<bool> stopping_{false};
  std::mutex pause_mutex_;
  std::condition_variable wake_;
};

}  // namespace kepuninstaller
