#include "celldict/update/build_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "platform/files.h"

namespace celldict::update {

namespace {
// A lock file removed between our open and our flock is opened again; a handful of rounds is
// plenty unless something removes it in a loop.
constexpr int kAttempts = 8;
// flock cannot wait with a time limit; a build takes seconds, so a look this often costs
// nothing and ends the wait soon after the build.
constexpr std::chrono::milliseconds kWaitStep{20};
}  // namespace

std::optional<BuildLock> BuildLock::acquire(const std::filesystem::path& path, Outcome* outcome,
                                            std::error_code& error) {
  *outcome = Outcome::Failed;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    platform::UniqueFd fd(
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644));
    if (!fd) {
      error.assign(errno, std::generic_category());
      return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
      error = std::make_error_code(std::errc::invalid_argument);
      return std::nullopt;
    }
    int locked;
    do {
      locked = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      if (errno == EWOULDBLOCK) {
        *outcome = Outcome::Busy;
        error.clear();
      } else {
        error.assign(errno, std::generic_category());
      }
      return std::nullopt;
    }
    if (!platform::files::descriptor_names_path(fd.get(), path)) continue;
    if (::ftruncate(fd.get(), 0) != 0 || !platform::files::write_all(fd.get(), "X")) {
      error.assign(errno != 0 ? errno : EIO, std::generic_category());
      return std::nullopt;
    }
    *outcome = Outcome::Acquired;
    error.clear();
    return BuildLock(std::move(fd), path);
  }
  error = std::make_error_code(std::errc::resource_unavailable_try_again);
  return std::nullopt;
}

std::optional<BuildLock> BuildLock::acquire_waiting(const std::filesystem::path& path,
                                                    std::chrono::milliseconds patience,
                                                    Outcome* outcome, std::error_code& error) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  std::optional<BuildLock> lock = acquire(path, outcome, error);
  while (*outcome == Outcome::Busy && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kWaitStep);
    lock = acquire(path, outcome, error);
  }
  return lock;
}

bool BuildLock::remove_file(std::error_code& error) {
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
    error.assign(errno, std::generic_category());
    return false;
  }
  error.clear();
  return true;
}

}  // namespace celldict::update
