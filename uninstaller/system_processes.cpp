/*
 * Finds this system's running processes by scanning /proc. Each numeric entry other than the
 * caller is kept only if it passes every filter, in this order: it belongs to the owner when one
 * is given; its /proc/<pid>/exe link, with a trailing " (deleted)" dropped, lies below the bundle
 * with links resolved; and its stat shows it is not a zombie. Each hit keeps its pid, executable
 * name and start time. has_ended rereads that stat, so a pid taken over by a new process counts as
 * ended, and wait_until_ended polls it every 20 ms until a deadline.
 */
#include "uninstaller/system_processes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <thread>

#include "platform/files.h"

namespace kepuninstaller {

namespace fs = std::filesystem;

namespace {

// Defaults stand until parsed: '?' when field 3 is empty. read_stat returns nullopt rather than a
// zero start time when field 22 is missing.
struct ProcStat {
  char state = '?';
  std::uint64_t start_time = 0;
};

// The state letter and start time (fields 3 and 22) of /proc/<pid>/stat, read after the
// parenthesised command name, which may itself hold parentheses and blanks.
std::optional<ProcStat> read_stat(pid_t pid) {
  std::error_code error;
  const auto text = platform::files::read_file(fs::path("/proc") / std::to_string(pid) / "stat", error);
  if (!text) return std::nullopt;
  // The last ')' closes the name, since the name itself may hold ')'. For "7 (a) b) S 1 ...", rest
  // is " S 1 ...", so field 3 reads 'S'.
  const std::size_t close = text->rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::string_view rest = std::string_view(*text).substr(close + 1);
  ProcStat stat;
  // Field 3 is the first after the name; the start time is field 22.
  for (int field = 3; field <= 22; ++field) {
    // Runs of blanks are skipped. A line that ends before field 22 yields nullopt rather than a
    // partial result.
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(start);
    // For the last word, find returns npos, so the word runs to the end of the text.
    const std::size_t end = std::min(rest.find(' '), rest.size());
    const std::string_view word = rest.substr(0, end);
    if (field == 3) stat.state = word.empty() ? '?' : word.front();
    if (field == 22) {
      auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), stat.start_time);
      // The whole word must be digits: "12x" or an overflowing value rejects the stat.
      if (ec != std::errc() || ptr != word.data() + word.size()) return std::nullopt;
    }
    rest.remove_prefix(end);
  }
  return stat;
}

// /proc also holds folders such as "self" whose names are not numbers. These, names with trailing
// characters, and zero or negative values give nullopt.
std::optional<pid_t> pid_of(const std::string& name) {
  pid_t pid = 0;
  auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (ec != std::errc() || ptr != name.data() + name.size() || pid <= 0) return std::nullopt;
  return pid;
}

// The executable of a process as the kernel reports it, without the mark of a file replaced
// while it ran (a program updated in place is still that program).
std::optional<fs::path> executable_of(pid_t pid) {
  std::error_code error;
  // Returns nullopt when the link cannot be read, or when the result is not an absolute path.
  std::string exe = fs::read_symlink(fs::path("/proc") / std::to_string(pid) / "exe", error).string();
  if (error || exe.empty() || exe.front() != '/') return std::nullopt;
  constexpr std::string_view kDeleted = " (deleted)";
  // "/x/B.app/Contents/MacOS/P (deleted)" becomes "/x/B.app/Contents/MacOS/P", so a replaced
  // binary still matches the bundle.
  if (exe.ends_with(kDeleted)) exe.resize(exe.size() - kDeleted.size());
  return fs::path(exe).lexically_normal();
}

// Compares whole components, so "/x/B.apple/P" is not inside "/x/B.app". The path must also have
// at least one component more than the folder, so the folder itself does not count.
bool lies_inside(const fs::path& path, const fs::path& folder) {
  auto inner = path.begin();
  for (auto part = folder.begin(); part != folder.end(); ++part, ++inner) {
    if (part->empty()) continue;  // the trailing separator of "a/b/"
    if (inner == path.end() || *inner != *part) return false;
  }
  return inner != path.end();
}

}  // namespace

std::vector<SystemProcess> find_system_processes(const fs::path& bundle, std::string_view name,
                                                 std::optional<uid_t> owner) {
  // An empty name matches nothing, so no scan is made.
  if (name.empty()) return {};
  std::vector<SystemProcess> found = find_processes_inside(bundle, owner);
  std::erase_if(found, [name](const SystemProcess& process) { return process.name != name; });
  return found;
}

std::vector<SystemProcess> find_processes_inside(const fs::path& bundle, std::optional<uid_t> owner) {
  std::vector<SystemProcess> found;
  std::error_code error;
  // The bundle's links are resolved because the kernel reports executables by their real path. A
  // missing bundle gives an error and an empty result.
  const fs::path inside = fs::canonical(bundle, error);
  if (error) return found;
  const pid_t self = ::getpid();
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::optional<pid_t> pid = pid_of(entry.path().filename().string());
    if (!pid || *pid == self) continue;
    if (owner) {
      struct stat info {};
      // The owner is read from the /proc/<pid> folder. A process that has gone by then fails stat
      // and is skipped.
      if (::stat(entry.path().c_str(), &info) != 0 || info.st_uid != *owner) continue;
    }
    const std::optional<fs::path> exe = executable_of(*pid);
    if (!exe || !lies_inside(*exe, inside)) continue;
    const std::optional<ProcStat> stat = read_stat(*pid);
    // A process that ended between the two reads also fails here and is skipped.
    if (!stat || stat->state == 'Z') continue;
    found.push_back({*pid, exe->filename().string(), stat->start_time});
  }
  // Sorted by pid, so callers see a fixed order whatever the order of the /proc listing.
  std::sort(found.begin(), found.end(),
            [](const SystemProcess& a, const SystemProcess& b) { return a.pid < b.pid; });
  return found;
}

bool has_ended(const SystemProcess& process) {
  const std::optional<ProcStat> stat = read_stat(process.pid);
  // A stat that cannot be read means the process is gone. A different start time means the pid now
  // belongs to another process.
  return !stat || stat->state == 'Z' || stat->start_time != process.start_time;
}

bool wait_until_ended(const std::vector<SystemProcess>& processes, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    // Checked before the deadline, so a zero bound still checks once. An empty list is ended at
    // once.
    if (std::all_of(processes.begin(), processes.end(), has_ended)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // The last sleep may carry the wait up to 20 ms past the bound.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace kepuninstaller
