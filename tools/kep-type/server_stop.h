// kep-type --stop: ends the input-method server of this runtime folder and the programs it
// started, each by its process id. Nothing is chosen by a name pattern, so a system of another
// checkout or another runtime folder is left alone.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kep_type {

// The server serving `connection` in this runtime folder: the holder of its lock.
std::optional<pid_t> server_of(std::string_view connection);

// The processes whose parent is `parent`, from /proc.
std::vector<pid_t> children_of(pid_t parent);

// The system serving `connection` in this runtime folder, the server first: the holder of the
// connection's lock, the programs it started (its children), then every process of this runtime
// folder (its KEP_RUNTIME_DIR and XDG_RUNTIME_DIR as this program's) whose executable lies under
// the staged root `root`. Empty when none runs.
std::vector<pid_t> system_processes(std::string_view connection, const std::filesystem::path& root);

struct StopOutcome {
  std::vector<std::string> stopped;        // "PROGRAM (pid N)"
  std::vector<std::string> still_running;  // those that outlived the bound
};

// Sends SIGTERM to each of `processes`, then waits until each has ended, at most `bound`.
StopOutcome stop_processes(const std::vector<pid_t>& processes, std::chrono::milliseconds bound);

}  // namespace kep_type
