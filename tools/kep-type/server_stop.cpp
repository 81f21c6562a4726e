#include "server_stop.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

#include "platform/imk/wire.h"
#include "platform/ports_holder.h"
#include "platform/process.h"
#include "platform/runtime_dir.h"

namespace kep_type {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLockSuffix = ".lock";

constexpr std::chrono::milliseconds kEndedPoll{50};

// The state letter and parent of /proc/<pid>/stat ("1234 (name) S 1 ..."); the name may hold
// spaces and parentheses, so the fields are read after its last ')'.
struct ProcessStat {
  char state = '?';
  pid_t parent = 0;
};

std::optional<ProcessStat> stat_of(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return std::nullopt;
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(name_end + 1));
  ProcessStat stat;
  if (!(fields >> stat.state >> stat.parent)) return std::nullopt;
  return stat;
}

// Gone, or ended and waiting for its parent to reap it.
bool has_ended(pid_t pid) {
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  const std::optional<ProcessStat> stat = stat_of(pid);
  return !stat || stat->state == 'Z' || stat->state == 'X';
}

bool lies_under(const fs::path& file, const fs::path& folder) {
  const auto [folder_end, file_at] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  return folder_end == folder.end();
}

// Whether `pid` was started with this program's runtime folder: the variables that name it as
// this program sees them.
bool in_this_session(pid_t pid) {
  for (const char* variable : {"KEP_RUNTIME_DIR", "XDG_RUNTIME_DIR"}) {
    const char* mine = std::getenv(variable);
    const std::optional<std::string> theirs = platform::process::environment_value(pid, variable);
    if (theirs != (mine != nullptr ? std::optional<std::string>(mine) : std::nullopt)) return false;
  }
  return true;
}

void add_once(std::vector<pid_t>& processes, pid_t pid) {
  if (pid > 0 && std::find(processes.begin(), processes.end(), pid) == processes.end()) {
    processes.push_back(pid);
  }
}

}  // namespace

std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> children;
  std::error_code error;
  for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    const std::optional<ProcessStat> stat = stat_of(pid);
    if (stat && stat->parent == parent && stat->state != 'Z') children.push_back(pid);
  }
  std::sort(children.begin(), children.end());
  return children;
}

std::optional<pid_t> server_of(std::string_view connection) {
  // The server's lock is named after its socket, as a port's after the port.
  return platform::ports::holder_of(platform::imk::wire::socket_file_name(connection));
}

std::vector<pid_t> system_processes(std::string_view connection, const fs::path& root) {
  std::vector<pid_t> processes;
  if (std::optional<pid_t> server = server_of(connection)) {
    add_once(processes, *server);
    for (pid_t child : children_of(*server)) add_once(processes, child);
  }
  std::error_code error;
  const fs::path staged_root = fs::weakly_canonical(root, error);
  if (error) return processes;
  // Then every program of the staged root holding a port of this runtime folder (a companion an
  // earlier server left behind), and every one started in this session (the updaters the
  // server starts late hold no port).
  if (const std::optional<fs::path> folder = platform::runtime::directory(error)) {
    for (fs::directory_iterator it(*folder, error), end; !error && it != end; it.increment(error)) {
      const std::string file = it->path().filename().string();
      if (file.size() <= kLockSuffix.size() || !file.ends_with(kLockSuffix)) continue;
      const std::optional<pid_t> holder =
          platform::ports::holder_of(file.substr(0, file.size() - kLockSuffix.size()));
      std::error_code link_error;
      if (!holder) continue;
      const fs::path executable =
          fs::read_symlink("/proc/" + std::to_string(*holder) + "/exe", link_error);
      if (!link_error && lies_under(executable, staged_root)) add_once(processes, *holder);
    }
  }
  error.clear();
  for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (pid == ::getpid()) continue;
    std::error_code link_error;
    const fs::path executable = fs::read_symlink(it->path() / "exe", link_error);
    if (link_error || !lies_under(executable, staged_root) || !in_this_session(pid)) continue;
    add_once(processes, pid);
  }
  return processes;
}

StopOutcome stop_processes(const std::vector<pid_t>& processes, std::chrono::milliseconds bound) {
  std::vector<std::pair<pid_t, std::string>> signalled;
  for (pid_t pid : processes) {
    // Named before the signal: an ended process has no executable left to name.
    std::string name = platform::ports::describe_process(pid);
    std::error_code error;
    if (platform::process::send_signal(pid, SIGTERM, error)) signalled.emplace_back(pid, std::move(name));
  }
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (std::any_of(signalled.begin(), signalled.end(), [](const auto& each) { return !has_ended(each.first); }) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kEndedPoll);
  }
  StopOutcome outcome;
  for (auto& [pid, name] : signalled) {
    (has_ended(pid) ? outcome.stopped : outcome.still_running).push_back(std::move(name));
  }
  return outcome;
}

}  // namespace kep_type
