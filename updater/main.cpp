// KEPUpdaterSession: one look for a newer release of the input method, started by KEPUpdater
// when a look is due. It asks the service, offers what it finds, downloads and installs it, and
// ends once the user is done with what it showed (or at SIGTERM).
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "platform/bundle.h"
#include "platform/runloop.h"
#include "platform/tool_usage.h"
#include "platform/ui/control_server.h"
#include "platform/ui/user_defaults.h"
#include "updater/program_place.h"
#include "updater/updater_controller.h"
#include "updater/updater_log.h"
#include "updater/updater_settings.h"

namespace fs = std::filesystem;
using namespace kepupdater;

namespace {

constexpr const char kUsage[] =
    "usage: KEPUpdaterSession\n"
    "One look for a newer release of the input method: KEPUpdater starts it beside itself when a\n"
    "look is due. It asks the update service (KEPUpdateURL), offers what it finds, downloads and\n"
    "installs it, and ends when the user is done with its windows, or at SIGTERM. It takes no\n"
    "arguments.\n";

}  // namespace

int main(int argc, char** argv) {
  if (auto status = kep_tool::answer_without_arguments(argc, argv, kSessionProgramName, kUsage)) {
    return *status;
  }
  ::signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails a write instead of the program
  const std::optional<ProgramPlace> place = find_program_place();
  if (!place) return 1;
  std::error_code error;
  std::optional<platform::ui::UserDefaults> defaults = platform::ui::UserDefaults::open(kBundleIdentifier, error);
  if (!defaults) {
    uplog("Cannot open the program's settings: %s", error.message().c_str());
    return 1;
  }
  const UpdaterSettings settings = load_settings(place->bundle, defaults->values());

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
  KEPUpdaterController controller({loop, control ? control->windows() : *own_windows, &place->bundle, *defaults,
                                   [&](int code) {
                                     status = code;
                                     loop.stop();
                                   },
                                   nullptr, place->home},
                                  settings);
  controller.awakeFromNib();
  loop.run();
  return status;
}
