/*
 * Starts programs and inspects other processes of the same user through /proc. launch uses
 * posix_spawn in a new session and records the pid in a mutex-guarded list; wait_for_exit and
 * reap_launched remove the pid once the child is reaped. launch_detached forks twice so the
 * program is not this process's child. It learns the grandchild's pid, and any exec error, over a
 * close-on-exec pipe. The find_ functions walk numeric /proc entries owned by the real uid and
 * match on executable name, environment variables, or both. Every started program gets an empty
 * signal mask and default handling for kDefaultedSignals.
 */
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/files.h"

extern char** environ;

namespace platform::process {

namespace fs = std::filesystem;

namespace {

// The signals a parent commonly ignores or catches, back at their defaults in a started program.
constexpr int kDefaultedSignals[] = {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD, SIGQUIT, SIGXFSZ};

// Guards `launched`, which launch appends to and wait_for_exit and reap_launched erase from,
// possibly on different threads.
std::mutex launched_mutex;
// Pids started by launch and not yet reaped. launch_detached never adds its pid here.
std::vector<pid_t> launched;

std::string executable_of(const fs::path& proc_entry) {
  std::error_code error;
  // The exe link names the running file. When it cannot be read, argv[0] from cmdline is used
  // instead.
  fs::path exe = fs::read_symlink(proc_entry / "exe", error);
  if (!error) {
    std::string name = exe.filename().string();
    // A program whose file was replaced while it ran (a rebuild) is still that program.
    constexpr std::string_view kDeleted = " (deleted)";
    if (name.ends_with(kDeleted)) name.resize(name.size() - kDeleted.size());
    return name;
  }
  auto cmdline = files::read_file(proc_entry / "cmdline", error);
  if (!cmdline || cmdline->empty()) return {};
  // cmdline is NUL-separated, so "/usr/bin/foo\0--x" gives "foo".
  std::string first = cmdline->substr(0, cmdline->find('\0'));
  return fs::path(first).filename().string();
}

// The state letter of /proc/<pid>/stat, after the parenthesised command name (which may itself
// hold parentheses and blanks).
char state_of(const fs::path& proc_entry) {
  std::error_code error;
  auto stat = files::read_file(proc_entry / "stat", error);
  if (!stat) return '?';
  // The last ")" is searched so that parentheses inside the command name are skipped. The state
  // letter follows one blank: "42 (a) b) S 1" gives 'S'.
  std::size_t close = stat->rfind(')');
  // Too short to hold a state letter: '?' is returned, which callers do not treat as a zombie.
  if (close == std::string::npos || close + 2 >= stat->size()) return '?';
  return (*stat)[close + 2];
}

bool is_pid_name(const std::string& name) {
  // Only all-digit names are process entries; entries like "self" are skipped.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
}

}  // namespace

void set_default_signals(posix_spawnattr_t& attributes, short flags) {
  sigset_t no_signals;
  sigemptyset(&no_signals);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : kDefaultedSignals) sigaddset(&defaults, signal);
  // An empty mask together with SETSIGMASK unblocks anything the parent blocked.
  posix_spawnattr_setsigmask(&attributes, &no_signals);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // Caller flags are added to these, e.g. POSIX_SPAWN_SETSID from launch.
  posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | flags));
}

std::optional<pid_t> launch(const fs::path& program, const std::vector<std::string>& arguments,
                            std::error_code& error) {
  error.clear();
  std::vector<std::string> words;
  // argv points into `words`, so `words` must stay alive until posix_spawn returns.
  words.push_back(program.string());
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  set_default_signals(attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  // posix_spawn returns its error code rather than setting errno.
  int rc = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) {
    error = {rc, std::generic_category()};
    return std::nullopt;
  }
  // Recorded only after a successful spawn.
  std::lock_guard lock(launched_mutex);
  launched.push_back(pid);
  return pid;
}

namespace {

// Writes all of `size` bytes, as far as the pipe takes them (async-signal-safe).
void write_all(int fd, const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    // A zero-byte write, or an error other than EINTR, gives up on the rest. Only write is called,
    // so this may run after fork.
    const ssize_t written = ::write(fd, at, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    at += written;
    size -= static_cast<std::size_t>(written);
  }
}

// The grandchild: its signals reset, its standard error the log, then the program. Reports
// errno on `report` when the exec fails.
[[noreturn]] void exec_detached(char* const argv[], char* const envp[], int log, int report) {
  // Caught signals reset on exec but ignored ones stay ignored, so each listed signal is set back
  // to default explicitly.
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int signal : kDefaultedSignals) ::sigaction(signal, &defaults, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Only standard error is redirected; with log at -1 it stays as inherited.
  if (log >= 0) ::dup2(log, STDERR_FILENO);
  ::execve(argv[0], argv, envp);
  // Reached only when execve failed. A successful exec closes the close-on-exec pipe end without
  // writing.
  const int failure = errno;
  write_all(report, &failure, sizeof failure);
  ::_exit(127);
}

// Reads exactly `size` bytes unless the pipe ends first; whether they all came.
bool read_all(int fd, void* data, std::size_t size) {
  // EINTR retries; end of pipe or an error before `size` bytes gives false.
  char* at = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = ::read(fd, at, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

int open_log(const fs::path& file) {
  std::error_code error;
  // Failure here is not reported; open below fails with -1 if the folder is missing.
  fs::create_directories(file.parent_path(), error);
  // The folder is restricted to its owner, but only after create_directories succeeded.
  if (!error) fs::permissions(file.parent_path(), fs::perms::owner_all, error);
  // O_NOFOLLOW refuses a symlink as the last path part, and a created file is owner-only.
  return ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

std::vector<std::string> environment_with(const std::vector<std::string>& changes) {
  std::vector<std::string> entries;
  // The name is everything before "=": "PATH=/bin" gives "PATH".
  auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  for (char** at = environ; at != nullptr && *at != nullptr; ++at) {
    const std::string_view entry(*at);
    const bool changed = std::any_of(changes.begin(), changes.end(), [&](const std::string& change) {
      return name_of(change) == name_of(entry);
    });
    // Entries whose name a change matches are dropped, then every change is appended. A change
    // "A=1" therefore replaces A, and a change without "=" is appended as it stands.
    if (!changed) entries.emplace_back(entry);
  }
  entries.insert(entries.end(), changes.begin(), changes.end());
  return entries;
}

std::optional<pid_t> launch_detached(const fs::path& program,
                                     const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& environment,
                                     const std::optional<fs::path>& standard_error,
                                     std::error_code& error) {
  error.clear();
  // Everything the children need is made before the fork: after it they may only call
  // async-signal-safe functions.
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // A copy, so envp can point into owned, mutable strings created before the fork.
  std::vector<std::string> entries = environment;
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // If the log cannot be opened, log is -1 and the program keeps the inherited standard error.
  const int log = standard_error ? open_log(*standard_error) : -1;
  int report[2];
  // Both ends are close-on-exec: a successful exec closes the grandchild's writer, which is how
  // the parent learns of success.
  if (::pipe2(report, O_CLOEXEC) != 0) {
    error = {errno, std::generic_category()};
    if (log >= 0) ::close(log);
    return std::nullopt;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    ::setsid();
    // The intermediate child exits right after this fork, so the grandchild is never this
    // process's child.
    const pid_t grandchild = ::fork();
    if (grandchild == 0) exec_detached(argv.data(), envp.data(), log, report[1]);
    // The parent reads this pid first from the pipe; a negative value means the second fork
    // failed.
    write_all(report[1], &grandchild, sizeof grandchild);
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  // errno is saved at once, before close can change it. It is used only when fork failed.
  const int fork_error = errno;
  ::close(report[1]);
  if (log >= 0) ::close(log);
  std::optional<pid_t> started;
  if (child < 0) {
    error = {fork_error, std::generic_category()};
  } else {
    int status = 0;
    // Reaps the intermediate child, which exits right after forking, so no zombie is left.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    pid_t grandchild = -1;
    int exec_error = 0;
    // Reads block until every writer has closed or written. The child has exited by now, and the
    // grandchild's end closes at exec or exit.
    if (!read_all(report[0], &grandchild, sizeof grandchild) || grandchild < 0) {
      error = std::make_error_code(std::errc::resource_unavailable_try_again);
    } else if (read_all(report[0], &exec_error, sizeof exec_error)) {
      error = {exec_error, std::generic_category()};
    } else {
      started = grandchild;
    }
  }
  ::close(report[0]);
  return started;
}

std::vector<pid_t> find_running(std::string_view executable_name) {
  std::vector<pid_t> found;
  // An empty name matches nothing.
  if (executable_name.empty()) return found;
  std::error_code error;
  uid_t me = ::getuid();
  // A failure to open /proc leaves the result empty.
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    std::string name = entry.path().filename().string();
    if (!is_pid_name(name)) continue;
    struct stat info {};
    // Only entries owned by this process's real user id are considered.
    if (::stat(entry.path().c_str(), &info) != 0 || info.st_uid != me) continue;
    if (executable_of(entry.path()) != executable_name) continue;
    // Zombies have already exited and are left out.
    if (state_of(entry.path()) == 'Z') continue;
    found.push_back(static_cast<pid_t>(std::stol(name)));
  }
  // Sorted by pid, so callers get a stable order.
  std::sort(found.begin(), found.end());
  return found;
}

bool is_running(std::string_view executable_name) { return !find_running(executable_name).empty(); }

std::optional<std::string> environment_value(pid_t pid, std::string_view variable) {
  std::error_code error;
  auto environment = files::read_file(fs::path("/proc") / std::to_string(pid) / "environ", error);
  if (!environment) return std::nullopt;
  std::string_view rest = *environment;
  while (!rest.empty()) {
    // The last entry may lack a trailing NUL; min keeps `end` in range.
    const std::size_t end = std::min(rest.find('\0'), rest.size());
    std::string_view entry = rest.substr(0, end);
    // "=" must follow the name directly, so "HOMEDIR=x" does not match "HOME". "HOME=" matches and
    // yields an empty value.
    if (entry.size() > variable.size() && entry.starts_with(variable) &&
        entry[variable.size()] == '=') {
      return std::string(entry.substr(variable.size() + 1));
    }
    // Skips the entry and its NUL; at the end of the data this empties `rest`.
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return std::nullopt;
}

std::vector<pid_t> find_with_environment(std::string_view variable, std::string_view value) {
  std::vector<pid_t> found;
  std::error_code error;
  const uid_t me = ::getuid();
  const pid_t self = ::getpid();
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    std::string name = entry.path().filename().string();
    if (!is_pid_name(name)) continue;
    struct stat info {};
    if (::stat(entry.path().c_str(), &info) != 0 || info.st_uid != me) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    // This process is excluded, since it could match its own variable.
    if (pid == self) continue;
    // An unset variable or an unreadable environment gives nullopt, which never equals `value`.
    if (environment_value(pid, variable) == value) found.push_back(pid);
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<pid_t> find_running_in_session(std::string_view executable_name) {
  std::vector<pid_t> found = find_running(executable_name);
  std::erase_if(found, [](pid_t pid) {
    // A process is kept only when both variables match this process's, set or unset alike. One
    // that has a variable this process lacks is dropped.
    for (const char* variable : {"KEP_RUNTIME_DIR", "XDG_RUNTIME_DIR"}) {
      const char* mine = std::getenv(variable);
      std::optional<std::string> theirs = environment_value(pid, variable);
      if (theirs != (mine != nullptr ? std::optional<std::string>(mine) : std::nullopt)) return true;
    }
    return false;
  });
  return found;
}

bool is_running_in_session(std::string_view executable_name) {
  return !find_running_in_session(executable_name).empty();
}

bool send_signal(pid_t pid, int signal, std::error_code& error) {
  error.clear();
  // kill treats 0 and negative pids as process groups, so they are refused here.
  if (pid < 1) {
    error = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  if (::kill(pid, signal) != 0) {
    error = {errno, std::generic_category()};
    return false;
  }
  return true;
}

std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    // Polls with WNOHANG every 5 ms until the deadline. This works only for children of this
    // process.
    pid_t rc = ::waitpid(pid, &status, WNOHANG);
    if (rc == pid) {
      std::lock_guard lock(launched_mutex);
      // Removed from `launched` so reap_launched will not wait on a pid that may be reused.
      std::erase(launched, pid);
      return status;
    }
    if (rc < 0 && errno != EINTR) return std::nullopt;  // not our child, or already reaped
    // Even a zero timeout checks once before giving up.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void reap_launched() {
  std::lock_guard lock(launched_mutex);
  std::erase_if(launched, [](pid_t pid) {
    int status = 0;
    pid_t rc = ::waitpid(pid, &status, WNOHANG);
    // A pid is dropped when it was reaped now or is no longer this process's child (ECHILD); a
    // running one stays.
    return rc == pid || (rc < 0 && errno == ECHILD);
  });
}

}  // namespace platform::process
