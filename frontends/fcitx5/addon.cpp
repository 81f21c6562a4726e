// The entry point fcitx5 loads: the engine addon "kep", serving the system's server.
#include <dlfcn.h>

#include <fcitx/addonfactory.h>
#include <fcitx/addonmanager.h>

#include <cstdlib>
#include <filesystem>

#include "kep_engine.h"
#include "platform/desktop/desktop_log.h"
#include "platform/desktop/system_options.h"
#include "platform/files.h"
#include "platform/imk/missing_server.h"

namespace kep_fcitx5 {
namespace {

namespace fs = std::filesystem;

// fcitx5 loads the library inside its own process, which knows nothing of the system: the
// root it serves is the one built beside the library (<tree>/lib/fcitx5/ and <tree>/root, also
// when the addon folder links to it), unless KEP_ROOT names another. fcitx5's environment is
// left as it is: the root goes to the server in its own.
void use_root_beside_library() {
  if (const char* root = std::getenv("KEP_ROOT"); root != nullptr && *root != '\0') return;
  Dl_info info{};
  std::error_code error;
  if (dladdr(reinterpret_cast<void*>(&use_root_beside_library), &info) != 0 &&
      info.dli_fname != nullptr) {
    const fs::path library = fs::canonical(info.dli_fname, error);
    const fs::path root = library.parent_path().parent_path().parent_path() / "root";
    if (!error && fs::is_directory(root, error)) {
      platform::files::use_root(root);
      return;
    }
  }
  platform::imk::desktop_log()("no built root beside the addon library; set KEP_ROOT for fcitx5");
}

class KepEngineFactory final : public fcitx::AddonFactory {
 public:
  fcitx::AddonInstance* create(fcitx::AddonManager* manager) override {
    // Beside the server's own lines, where a desktop user is told to look.
    if (const std::optional<fs::path> log = platform::imk::server_log_path()) {
      platform::imk::log_to_file(*log, "kep-fcitx5");
    }
    use_root_beside_library();
    // The display's screens, as kep-ibus adopts them: for the caret here and, in their
    // environment, for the server and the windows it starts. Where the candidate window does
    // not reach the screen, fcitx5's own list shows the candidates.
    return new KepEngine(manager->instance(), platform::imk::system_desktop_options());
  }
};

}  // namespace
}  // namespace kep_fcitx5

FCITX_ADDON_FACTORY(kep_fcitx5::KepEngineFactory)
