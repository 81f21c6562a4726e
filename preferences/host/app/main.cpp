// IMKKEPPreferences: the settings window the input menu opens. One copy runs at a time; a
// second start brings the first one's window forward and exits.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/bundle.h"
#include "platform/ports.h"
#include "platform/runloop.h"
#include "platform/tool_usage.h"
#include "platform/ui/control_server.h"
#include "preferences/host/prefs_controller.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Set only while main runs the loop, so the exported kep_preferences_* functions find no
// controller or loop before the window is built or after it closes.
preferences::IMKPreferencesController* g_controller = nullptr;
platform::RunLoop* g_loop = nullptr;

constexpr const char kUsage[] =
    "usage: IMKKEPPreferences\n"
    "The input method's settings window with its panes. The input menu's item 1101 opens it\n"
    "(kep-imk-client '<menu:1101>'); a second start brings the running copy's window forward.\n"
    "Its windows are pictures and states under the runtime folder's windows/IMKKEPPreferences/,\n"
    "driven with kep-ui. The settings are written to imkkep.plist when the window closes.\n"
    "It takes no arguments.\n";

void log_message(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", preferences::kProgramName, message.c_str());
}

// Asks the copy that runs to show its window; true when it answered.
bool show_running_copy() {
  std::error_code error;
  auto remote = platform::ports::RemotePort::open(
      platform::ui::control_port_name(preferences::kProgramName), error);
  if (!remote) return false;
  // Shown only when a reply arrived and holds the control server's OK text; any other answer
  // counts as not shown.
  auto reply = remote->send(1, std::string("show ") + preferences::kPreferencesWindowName, 5s, 5s);
  return reply.status == platform::ports::SendStatus::Success && reply.data &&
         *reply.data == platform::ui::kControlOk;
}

}  // namespace

// Hooks for outside callers; each reads the globals, so a call made outside main's run does
// nothing or returns null.
void kep_preferences_restore_defaults() {
  if (g_controller != nullptr) g_controller->restoreToDefault();
}

platform::RunLoop* kep_preferences_run_loop() { return g_loop; }

platform::ui::UserDefaults* kep_preferences_user_defaults() {
  return g_controller != nullptr ? g_controller->prefsController().userDefaults() : nullptr;
}

int main(int argc, char** argv) {
  if (auto status = kep_tool::answer_without_arguments(argc, argv, preferences::kProgramName,
                                                       kUsage)) {
    return *status;
  }
  ::signal(SIGXFSZ, SIG_IGN);
  std::error_code error;
  // The bundle is the folder three levels above the resolved executable; when the link cannot be
  // read, exe is empty.
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  auto bundle = platform::Bundle::at(exe.parent_path().parent_path().parent_path());
  if (!bundle) {
    log_message("cannot read the program's own bundle beside " + exe.string());
    return 1;
  }
  const char* home = std::getenv("HOME");
  // The settings folder is built from HOME, so a relative value would put imkkep.plist under the
  // working directory.
  if (home == nullptr || home[0] != '/') {
    log_message("HOME is not set to an absolute path");
    return 1;
  }

  platform::RunLoop loop;
  g_loop = &loop;
  // Power-off stops the loop, so main returns and the controller is destroyed normally.
  loop.on_power_off([&loop] { loop.stop(); });
  auto control = platform::ui::ControlServer::create(preferences::kProgramName, loop, error);
  if (!control) {
    // Address in use means another copy holds the control port: it is asked to show its window and
    // this start exits 0, or 1 when it does not answer.
    if (error == std::errc::address_in_use) {
      if (show_running_copy()) return 0;
      log_message("another copy runs but did not show its window");
      return 1;
    }
    log_message("cannot serve the control port: " + error.message());
    return 1;
  }

  preferences::IMKPreferencesController::Paths paths;
  paths.settingsFolder = fs::path(home) / "Library/KEP";
  // Found by its identifier; without it, Restore Defaults reports a failure instead of restoring.
  if (auto server = platform::Bundle::find("com.corvana.inputmethod.IMKKEP")) {
    paths.shippedSettings = server->resource("imkkep.plist");
  }
  const char* debug = std::getenv("KEP_PREFERENCES_DEBUG");
  preferences::IMKPreferencesController controller(
      control->windows(), loop, *bundle, paths, log_message, [&loop] { loop.stop(); });
  g_controller = &controller;
  // Debug logging is on only for exactly "1". When no pane loads, the alert has already been
  // answered, the loop never runs and the exit status is 1.
  bool shown = controller.awakeFromNib(debug != nullptr && std::string(debug) == "1");
  if (shown) loop.run();
  g_controller = nullptr;
  g_loop = nullptr;
  return shown ? 0 : 1;
}
