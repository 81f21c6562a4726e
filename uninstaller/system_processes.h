// This system's running programs, told apart from any other program of the same name: a
// process counts only when its executable (/proc/<pid>/exe) lies inside the installed bundle
// and is named as one of the system's programs. Nothing is ever chosen by name alone.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kepuninstaller {

struct SystemProcess {
  pid_t pid = 0;
  std::string name;
  // The kernel's start time of the process, so that a pid used again later is not taken for it.
  std::uint64_t start_time = 0;
};

// The processes, the caller excluded, whose executable is named `name` and lies inside
// `bundle` (compared with the bundle's links resolved, as the kernel reports executables);
// with `owner`, only those of that user. Ended (zombie) processes do not count.
std::vector<SystemProcess> find_system_processes(const std::filesystem::path& bundle,
                                                 std::string_view name,
                                                 std::optional<uid_t> owner);
// As above, whatever the executable's name; each named by its executable.
std::vector<SystemProcess> find_processes_inside(const std::filesystem::path& bundle,
                                                 std::optional<uid_t> owner);

// Whether the process has ended: gone, a zombie, or its pid now another process's.
bool has_ended(const SystemProcess& process);

// Waits until every process has ended, at most `bound`; true when they all did.
bool wait_until_ended(const std::vector<SystemProcess>& processes, std::chrono::milliseconds bound);

}  // namespace kepuninstaller
