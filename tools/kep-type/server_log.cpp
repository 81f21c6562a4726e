/*
 * Points standard error at a log file for the object's lifetime. The former descriptor 2 is kept
 * in saved_ and put back by the destructor.
 */
#include "server_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace kep_type {

StandardErrorToFile::StandardErrorToFile(const std::filesystem::path& file) {
  std::error_code error;
  // Folder errors are not fatal; only a failed open leaves the object inactive.
  std::filesystem::create_directories(file.parent_path(), error);
  if (!error) {
    std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all, error);
  }
  const platform::UniqueFd log(
      ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!log) return;
  // Flushing first sends text already buffered to the former destination, not the log.
  std::fflush(stderr);
  // The copy sits at descriptor 3 or above with close-on-exec, so started programs inherit only
  // the log.
  saved_.reset(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3));
  if (saved_ && ::dup2(log.get(), STDERR_FILENO) < 0) saved_.reset();
}

StandardErrorToFile::~StandardErrorToFile() {
  if (!saved_) return;
  std::fflush(stderr);
  ::dup2(saved_.get(), STDERR_FILENO);
}

}  // namespace kep_type
