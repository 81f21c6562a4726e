// KepCellDictUpdater: the background program that keeps the user's cell dictionaries up to
// date. The server starts it and stops it with the distributed notification SHUTDOWN; it also
// ends at SIGTERM (power-off). It waits here, and makes each check in a run of the checker
// program beside it, so that between checks it holds little.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "celldict/update/cell_dict_setup.h"
#include "celldict/update/update_log.h"
#include "celldict/updater/check_process.h"
#include "celldict/updater/updater_controller.h"
#include "celldict/updater/updater_settings.h"
#include "platform/notify.h"
#include "platform/runloop.h"
#include "platform/tool_usage.h"
#include "platform/ui/user_defaults.h"

namespace {

namespace fs = std::filesystem;
using celldict::update::updlog;
using namespace kepcelldictupdater;

constexpr const char kUsage[] =
    "usage: KepCellDictUpdater\n"
    "Keeps the user's cell dictionaries up to date: the server IMKKEP starts it and stops it with\n"
    "the notification SHUTDOWN (SIGTERM ends it too). Each check runs in KepCellDictChecker\n"
    "beside it. It takes no arguments.\n";

}  // namespace

int main(int argc, char** argv) {
  if (auto status = kep_tool::answer_without_arguments(argc, argv, kProgramName, kUsage)) {
    return *status;
  }
  ::signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails a write instead of the program
  std::optional<platform::Bundle> bundle = own_bundle();
  if (!bundle) return 1;
  std::optional<platform::ui::UserDefaults> defaults = open_user_defaults();
  if (!defaults) return 1;
  const UpdaterSettings settings = load_settings(*bundle, *defaults);
  const fs::path checker = bundle->path() / "Contents/MacOS" / kCheckerName;

  if (celldict::update::Initialize() != 0) {
    // The checker shows the alert that tells the user, and its status ends the program.
    ::execl(checker.c_str(), checker.c_str(), "set-up", static_cast<char*>(nullptr));
    updlog("Cannot start %s: %s", checker.c_str(), std::strerror(errno));
    return 1;
  }

  platform::RunLoop loop;
  loop.on_power_off([&loop] { loop.stop(); });
  std::error_code error;
  std::unique_ptr<platform::notify::DistributedCenter> center =
      platform::notify::DistributedCenter::create(loop, error);
  if (!center) updlog("Cannot receive notifications: %s", error.message().c_str());

  CheckProcess checks(checker);
  KepCellDictUpdaterController controller({checks, nullptr, nullptr}, settings);
  controller.awakeFromNib(center.get());
  loop.run();
  return 0;
}
