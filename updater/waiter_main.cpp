// KEPUpdater: the server starts it at activation while automatic updates are on. Between
// looks for a release it only waits, with no windows, fonts or network libraries loaded; each
// look runs KEPUpdaterSession beside it, which asks the service, offers, downloads and installs,
// and ends when the user is done. It ends once automatic updates are turned off, and at SIGTERM
// (the session with it).
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/plist.h"
#include "platform/process.h"
#include "platform/tool_usage.h"
#include "updater/package_file.h"
#include "updater/program_place.h"
#include "updater/update_schedule.h"
#include "updater/updater_log.h"
#include "updater/updater_settings.h"

namespace fs = std::filesystem;
using namespace kepupdater;

namespace {

// The program's user defaults, as the session writes them; empty when there are none.
platform::plist::Dictionary user_defaults(const fs::path& home) {
  std::error_code error;
  const fs::path file = home / "Library/Preferences" / (std::string(kBundleIdentifier) + ".plist");
  const std::optional<platform::plist::Value> value = platform::plist::read_file(file, error);
  if (!value || value->as_dictionary() == nullptr) return {};
  return *value->as_dictionary();
}

std::optional<std::int64_t> last_check(const fs::path& home) {
  const platform::plist::Dictionary defaults = user_defaults(home);
  const platform::plist::Value* value = defaults.find("LastCheckTime");
  return value != nullptr ? value->integer_value() : std::nullopt;
}

// SIGTERM and SIGINT end the program; SIGCHLD says the session ended. All three are blocked and
// taken synchronously.
sigset_t taken_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGCHLD);
  return set;
}

// Sleeps for `duration` unless the program is told to end; false when it is.
bool sleep_for(Seconds duration) {
  const sigset_t set = taken_signals();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(duration);
  for (;;) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds::zero()) return true;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    timespec timeout{static_cast<time_t>(seconds.count()),
                     static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count())};
    const int got = ::sigtimedwait(&set, nullptr, &timeout);
    if (got == SIGTERM || got == SIGINT) return false;
  }
}

// Runs one session and waits for it: its exit status, or nullopt when the program is told to
// end meanwhile (the session is ended too) or it cannot start.
std::optional<int> run_session(const fs::path& session, bool& told_to_end) {
  std::error_code error;
  const std::optional<pid_t> pid = platform::process::launch(session, {}, error);
  if (!pid) {
    uplog("Cannot start %s: %s", session.c_str(), error.message().c_str());
    return std::nullopt;
  }
  const sigset_t set = taken_signals();
  for (;;) {
    int status = 0;
    if (::waitpid(*pid, &status, WNOHANG) == *pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    timespec step{1, 0};
    const int got = ::sigtimedwait(&set, nullptr, &step);
    if (got == SIGTERM || got == SIGINT) {
      told_to_end = true;
      ::kill(*pid, SIGTERM);
      platform::process::wait_for_exit(*pid, std::chrono::seconds(10));
      return std::nullopt;
    }
  }
}

}  // namespace

constexpr const char kUsage[] =
    "usage: KEPUpdater\n"
    "The software updater: the server IMKKEP starts it while automatic updates are on. It waits\n"
    "between looks for a newer release and runs KEPUpdaterSession beside it for each look; it\n"
    "ends when automatic updates are turned off, and at SIGTERM. It takes no arguments.\n";

int main(int argc, char** argv) {
  if (auto status = kep_tool::answer_without_arguments(argc, argv, kProgramName, kUsage)) {
    return *status;
  }
  const sigset_t set = taken_signals();
  ::sigprocmask(SIG_BLOCK, &set, nullptr);
  const std::optional<ProgramPlace> place = find_program_place();
  if (!place) return 1;
  const fs::path& home = place->home;
  const UpdaterSettings settings = load_settings(place->bundle, user_defaults(home));
  const fs::path session = place->executable.parent_path() / kSessionProgramName;
  remove_dead_partials(package_path(home));

  if (!sleep_for(settings.start_wait)) return 0;
  for (;;) {
    if (automatic_updates_off(home)) {
      uplog("Automatic updates are off; the updater ends.");
      return 0;
    }
    if (!check_due(last_check(home), static_cast<std::int64_t>(std::time(nullptr)), settings.check_interval)) {
      if (!sleep_for(settings.not_due_wait)) return 0;
      continue;
    }
    bool told_to_end = false;
    const std::optional<int> status = run_session(session, told_to_end);
    if (told_to_end) return 0;
    if (status == kChecksOverStatus) {
      // The user went to the web page for the release: no more looks in this run.
      while (sleep_for(Seconds(86400))) {
      }
      return 0;
    }
    if (!sleep_for(settings.next_check_wait)) return 0;
  }
}
