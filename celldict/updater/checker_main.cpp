// KepCellDictChecker: one check of the cell-dictionary updater, started by KepCellDictUpdater
// when a check is due or requested ("check <decided-at>"), with its report pipe as descriptor
// 3. It also shows the alert of a set-up that failed when the updater started ("set-up").
// A notice it shows keeps it running until the panel has faded out.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "celldict/update/update_log.h"
#include "celldict/updater/cell_dict_check.h"
#include "celldict/updater/check_process.h"
#include "celldict/updater/updater_settings.h"
#include "platform/runloop.h"
#include "platform/tool_usage.h"
#include "platform/ui/control_server.h"
#include "platform/ui/user_defaults.h"
#include "platform/unique_fd.h"

namespace {

using celldict::update::updlog;
using namespace kepcelldictupdater;

constexpr int kReportDescriptor = 3;

constexpr const char kUsage[] =
    "usage: KepCellDictChecker set-up | check DECIDED-AT\n"
    "One check of the cell-dictionary updater: KepCellDictUpdater starts it with \"check\" and\n"
    "the Unix time the check was decided at, its report pipe as descriptor 3, or with \"set-up\"\n"
    "to show the alert of a set-up that failed.\n";

// The Unix time of "check <decided-at>"; nullopt for anything else.
std::optional<std::int64_t> decided_at_of(int argc, char** argv) {
  if (argc != 3 || std::string_view(argv[1]) != "check") return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(argv[2], &end, 10);
  if (errno != 0 || end == argv[2] || *end != '\0') return std::nullopt;
  return value;
}

// Takes the report pipe from the updater and dies with it. False when there is no pipe or the
// updater has already gone (no reader is left on the pipe).
bool bound_to_updater() {
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return false;
  if (::fcntl(kReportDescriptor, F_SETFD, FD_CLOEXEC) != 0) return false;
  pollfd report{kReportDescriptor, 0, 0};
  return ::poll(&report, 1, 0) == 0;
}

// The one report; closing the pipe after it tells the updater that no other follows.
void report(bool recorded) {
  const platform::UniqueFd pipe(kReportDescriptor);
  const char byte = recorded ? kRecordedReport : kNotRecordedReport;
  while (::write(pipe.get(), &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (kep_tool::asks_for_help(argc, argv)) return kep_tool::help(kUsage);
  ::signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails a write instead of the program
  ::signal(SIGPIPE, SIG_IGN);
  const bool set_up_only = argc == 2 && std::string_view(argv[1]) == "set-up";
  const std::optional<std::int64_t> decided_at = decided_at_of(argc, argv);
  if (!set_up_only && !decided_at) {
    if (argc < 2) return kep_tool::usage_error(kUsage);
    return kep_tool::unknown_argument("KepCellDictChecker", argv[1], kUsage);
  }
  if (decided_at && !bound_to_updater()) return 2;

  std::error_code error;
  std::optional<platform::Bundle> bundle = own_bundle();
  if (!bundle) return 1;
  std::optional<platform::ui::UserDefaults> defaults = open_user_defaults();
  if (!defaults) return 1;
  const UpdaterSettings settings = load_settings(*bundle, *defaults);

  platform::RunLoop loop;
  std::atomic<bool> stop{false};
  loop.on_power_off([&] {
    stop = true;
    loop.stop();
  });
  // The control port lets kep-ui reach the notice panel; without it the panel still writes its
  // files, so the program goes on.
  std::unique_ptr<platform::ui::ControlServer> control =
      platform::ui::ControlServer::create(kProgramName, loop, error);
  std::unique_ptr<platform::ui::WindowRegistry> own_windows;
  if (!control) {
    updlog("Cannot serve the control port: %s", error.message().c_str());
    own_windows = std::make_unique<platform::ui::WindowRegistry>();
  }
  platform::ui::WindowRegistry& windows = control ? control->windows() : *own_windows;
  if (!set_up_dictionary_tools()) {
    // At the updater's start this ends the program; a check just fails, and is tried again.
    if (set_up_only) alert_set_up_failure(loop, windows, &*bundle);
    if (decided_at) report(false);
    return 1;
  }
  if (set_up_only) return 0;

  CellDictCheck check(loop, windows, settings);
  std::thread worker([&] {
    report(check.run(*decided_at, stop));
    loop.perform([&] {
      if (check.notice().showing()) {
        check.notice().on_hidden([&] { loop.stop(); });
      } else {
        loop.stop();
      }
    });
  });
  loop.run();
  stop = true;
  worker.join();
  return 0;
}
