#include "platform/desktop/system_options.h"

#include <vector>

#include "platform/files.h"
#include "platform/imk/missing_server.h"
#include "platform/process.h"
#include "platform/ui/display_probe.h"
#include "platform/ui/screens.h"

namespace platform::imk {

DesktopOptions desktop_options_for(const std::optional<std::string>& screens,
                                   bool display_reachable) {
  DesktopOptions options;
  options.connection_name = "KEPInputConnectionName";
  options.server_bundle_identifier = "com.corvana.inputmethod.IMKKEP";
  options.server_log = server_log_path();
  // A program inside a staged root cannot tell that root from its own path: it runs under the
  // root this process found its bundle in.
  std::vector<std::string> changes{"KEP_ROOT=" + files::root().string()};
  if (screens) changes.push_back("KEP_SCREENS=" + *screens);
  options.server_environment = process::environment_with(changes);
  options.screen_height = ui::main_screen_of(screens).frame.height;
  options.candidate_lists = !display_reachable;
  return options;
}

DesktopOptions system_desktop_options() {
  return desktop_options_for(ui::display_screens(), ui::display_reachable());
}

}  // namespace platform::imk
