#include "celldict/updater/check_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "celldict/update/update_log.h"
#include "platform/process.h"
#include "platform/unique_fd.h"

extern char** environ;

namespace kepcelldictupdater {

using celldict::update::updlog;

namespace {

constexpr int kReportDescriptor = 3;

// Starts `program` with `arguments` and the pipe end `report` as its descriptor 3; signals this
// program ignores or blocks are reset for it. 0 when it cannot start (logged).
pid_t spawn_with_report(const std::filesystem::path& program, std::vector<std::string> arguments,
                        int report) {
  std::vector<char*> argv;
  for (std::string& word : arguments) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, report, kReportDescriptor);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  platform::process::set_default_signals(attributes);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    updlog("Cannot start %s: %s", program.c_str(), std::strerror(rc));
    return 0;
  }
  return pid;
}

// The checker's report: the byte it wrote, or 0 when it ended without one.
char read_report(int fd) {
  char report = 0;
  ssize_t got = 0;
  do {
    got = ::read(fd, &report, 1);
  } while (got < 0 && errno == EINTR);
  return got == 1 ? report : 0;
}

}  // namespace

CheckProcess::CheckProcess(std::filesystem::path checker) : checker_(std::move(checker)) {}

CheckProcess::~CheckProcess() {
  cancel();
  join_reaper();
}

bool CheckProcess::run(std::int64_t decided_at) {
  // The previous checker may still show its notice; one checker runs at a time.
  join_reaper();
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    updlog("Cannot make the checker's report pipe: %s", std::strerror(errno));
    return false;
  }
  platform::UniqueFd report(ends[0]);
  platform::UniqueFd report_end(ends[1]);
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) return false;
    child_ = spawn_with_report(checker_, {checker_.string(), "check", std::to_string(decided_at)},
                               report_end.get());
    if (child_ == 0) return false;
    reaper_ = std::thread([this, child = child_] { reap(child); });
  }
  // Only the checker holds the writing end now: its end is the end of the report.
  report_end.reset();
  return read_report(report.get()) == kRecordedReport;
}

void CheckProcess::reap(pid_t child) {
  siginfo_t info{};
  // Waits for the end without reaping, so the pid stays the checker's until `mutex_` is held.
  while (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  std::lock_guard lock(mutex_);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  child_ = 0;
  ended_.notify_all();
}

void CheckProcess::join_reaper() {
  if (reaper_.joinable()) reaper_.join();
}

void CheckProcess::cancel() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  if (child_ != 0) ::kill(child_, SIGTERM);
}

void CheckProcess::end_now() {
  std::unique_lock lock(mutex_);
  cancelled_ = true;
  if (child_ == 0) return;
  ::kill(child_, SIGKILL);
  ended_.wait(lock, [this] { return child_ == 0; });
}

}  // namespace kepcelldictupdater
