/*
 * Finds which process holds a port's owner lock, so a message can name it. holder_of uses lstat on
 * "<name>.lock" in the runtime folder to learn its device and inode. It then scans /proc/locks
 * line by line for a lock on that file. describe_process turns a pid into "PROGRAM (pid N)" from
 * /proc/<pid>/exe, falling back to /proc/<pid>/comm.
 */
#include "platform/ports_holder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/runtime_dir.h"

namespace platform::ports {
namespace {

namespace fs = std::filesystem;

// One line of /proc/locks: "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; the pid of a lock
// whose file is `device`/`inode`.
std::optional<pid_t> lock_holder_in(const std::string& line, dev_t device, ino_t inode) {
  std::istringstream fields(line);
  std::string ordinal, kind, mode, access, file;
  long pid = 0;
  // Fields are read in order: ordinal such as "1:", lock kind, mode, access, pid, then
  // "major:minor:inode".
  if (!(fields >> ordinal >> kind)) return std::nullopt;
  // A lock some process waits for is listed as "-> FLOCK ...", after the one that holds it.
  if (kind == "->") return std::nullopt;
  if (!(fields >> mode >> access >> pid >> file) || pid <= 0) return std::nullopt;
  unsigned major_number = 0, minor_number = 0;
  unsigned long long file_inode = 0;
  // Device numbers are hex and the inode is decimal: "08:01:5678" gives major 8, minor 1, inode
  // 5678.
  if (std::sscanf(file.c_str(), "%x:%x:%llu", &major_number, &minor_number, &file_inode) != 3) {
    return std::nullopt;
  }
  // Both device and inode must match the lstat result, since an inode number alone can repeat on
  // another device.
  if (makedev(major_number, minor_number) != device || file_inode != inode) return std::nullopt;
  return static_cast<pid_t>(pid);
}

}  // namespace

std::optional<pid_t> holder_of(std::string_view name) {
  if (!runtime::is_valid_name(name)) return std::nullopt;
  std::error_code error;
  const std::optional<fs::path> folder = runtime::directory(error);
  if (!folder) return std::nullopt;
  struct stat lock_file {};
  const fs::path lock_path = *folder / (std::string(name) + ".lock");
  // lstat does not follow a symlink at the lock path, and only a regular file is looked up.
  if (::lstat(lock_path.c_str(), &lock_file) != 0 || !S_ISREG(lock_file.st_mode)) {
    return std::nullopt;
  }
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    // The first matching holder line wins; waiting locks were already skipped by lock_holder_in.
    if (auto pid = lock_holder_in(line, lock_file.st_dev, lock_file.st_ino)) return pid;
  }
  return std::nullopt;
}

std::string describe_holder(std::string_view name) {
  const std::optional<pid_t> pid = holder_of(name);
  return pid ? describe_process(*pid) : "another process";
}

std::string describe_process(pid_t pid) {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  // Without a readable exe link, the name comes from comm instead.
  std::string program = error ? std::string() : executable.filename().string();
  if (program.empty()) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::getline(comm, program);
  }
  // Used when neither exe nor comm gave a name, so the result is never just "(pid N)".
  if (program.empty()) program = "a process";
  return program + " (pid " + std::to_string(pid) + ")";
}

}  // namespace platform::ports
