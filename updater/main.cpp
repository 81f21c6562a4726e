// KEPUpdater: the server starts it at activation while automatic updates are on; it checks for
// a newer release of the input method now and then, offers it, downloads and installs it, and
// ends once automatic updates are turned off (or at SIGTERM).
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "platform/bundle.h"
#include "platform/runloop.h"
#include "platform/ui/control_server.h"
#include "platform/ui/user_defaults.h"
#include "updater/updater_controller.h"
#include "updater/updater_log.h"
#include "updater/updater_settings.h"

namespace fs = std::filesystem;
using namespace kepupdater;

int main() {
  ::signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails a write instead of the program
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  const std::optional<platform::Bundle> bundle = platform::Bundle::at(exe.parent_path().parent_path().parent_path());
  if (!bundle) {
    uplog("Cannot read the program's own bundle beside %s.", exe.c_str());
    return 1;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    uplog("HOME is unset or not absolute.");
    return 1;
  }
  std::optional<platform::ui::UserDefaults> defaults = platform::ui::UserDefaults::open(kBundleIdentifier, error);
  if (!defaults) {
    uplog("Cannot open the program's settings: %s", error.message().c_str());
    return 1;
  }
  const UpdaterSettings settings = load_settings(*bundle, *defaults);

  platform::RunLoop loop;
  loop.on_power_off([&loop] { loop.stop(); });
  // Without the control port the windows still write their files, so the program goes on.
  std::unique_ptr<platform::ui::ControlServer> control = platform::ui::ControlServer::create(kProgramName, loop, error);
  std::unique_ptr<platform::ui::WindowRegistry> own_windows;
  if (!control) {
    uplog("Cannot serve the control port: %s", error.message().c_str());
    own_windows = std::make_unique<platform::ui::WindowRegistry>();
  }
  int status = 0;
  KEPUpdaterController controller({loop, control ? control->windows() : *own_windows, &*bundle, *defaults,
                                   [&](int code) {
                                     status = code;
                                     loop.stop();
                                   },
                                   nullptr, fs::path(home)},
                                  settings);
  controller.awakeFromNib();
  loop.run();
  return status;
}
