/*
 * Runs either uninstaller variant until its controller reports an exit code. After the argument
 * check, it finds its own bundle from the executable's path, makes a run loop and a control port,
 * and hands both to an UninstallerController. The controller's finish callback stores the code and
 * stops the loop, so run_program returns whatever the controller chose. Only an argument answer or
 * an unreadable bundle returns earlier.
 */
#include "uninstaller/uninstaller_program.h"

#include <signal.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "platform/bundle.h"
#include "platform/files.h"
#include "platform/runloop.h"
#include "platform/tool_usage.h"
#include "platform/ui/control_server.h"
#include "uninstaller/uninstaller_controller.h"
#include "uninstaller/uninstaller_log.h"

namespace kepuninstaller {

namespace fs = std::filesystem;

namespace {

// The --help text: only the Admin variant is described as acting for every user as root.
std::string usage_of(Variant variant) {
  const std::string name = program_name(variant);
  const char* whom = variant == Variant::Admin ? "for every user; it runs as root"
                                               : "with the user's own rights";
  return "usage: " + name + "\nThe uninstaller (Applications/" + name +
         ".app): removes the input method " + whom +
         ".\nIt shows its window, writing its picture and state under the runtime folder's\n"
         "windows/" + name + "/, and ends when the user quits. It takes no arguments.\n";
}

}  // namespace

int run_program(Variant variant, int argc, char** argv) {
  if (auto status =
          kep_tool::answer_without_arguments(argc, argv, program_name(variant), usage_of(variant))) {
    return *status;
  }
  ::signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails a write instead of the program
  std::error_code error;
  // With the error_code overload a failure gives an empty path instead of throwing.
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  // <name>.app/Contents/MacOS/<name>
  const std::optional<platform::Bundle> bundle =
      platform::Bundle::at(exe.parent_path().parent_path().parent_path());
  if (!bundle) {
    unlog("Cannot read the program's own bundle beside %s.", exe.c_str());
    return 1;
  }

  platform::RunLoop loop;
  int status = 0;
  // Without the control port the window still writes its files, so the program goes on.
  std::unique_ptr<platform::ui::ControlServer> control =
      platform::ui::ControlServer::create(program_name(variant), loop, error);
  // Filled only when there is no control server; the host borrows whichever registry applies, and
  // this one, declared before the controller, outlives it.
  std::unique_ptr<platform::ui::WindowRegistry> own_windows;
  if (!control) {
    unlog("Cannot serve the control port: %s", error.message().c_str());
    own_windows = std::make_unique<platform::ui::WindowRegistry>();
  }
  // The finish callback captures status and loop by reference; both are declared before the
  // controller, so they outlive it.
  UninstallerController::Host host{loop, control ? control->windows() : *own_windows, &*bundle,
                                    [&](int code) {
                                      status = code;
                                      loop.stop();
                                    },
                                    platform::files::root(), home_folder(), nullptr, nullptr};
  if (!host.home) unlog("HOME is unset or not absolute; the user's data will be left alone.");
  UninstallerController controller(variant, std::move(host), load_settings(*bundle));
  // Registered before run so that a power-off during the loop reaches the controller, which the
  // lambda holds by reference.
  loop.on_power_off([&controller] { controller.power_off(); });
  controller.awakeFromNib();
  loop.run();
  return status;
}

}  // namespace kepuninstaller
