// The lock file of a dictionary being rebuilt: "<Dictionary>/.<name>", holding "X". While the
// file exists the server leaves the dictionary's staging folder alone; while a builder holds
// its flock no other builder (the updater, the dictionary pane, in this process or another)
// builds the same dictionary.
//
// A lock file that nobody holds was left by a build that failed or was killed; nothing it
// guarded was staged, so the next build takes it over instead of waiting for it forever.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/unique_fd.h"

namespace celldict::update {

class BuildLock {
 public:
  enum class Outcome { Acquired, Busy, Failed };

  // Opens (creating when missing) and flocks the lock file without waiting, and writes "X"
  // into it. Busy when another builder holds it; Failed (with `error`) when it cannot be
  // created or locked, or is not a regular file.
  static std::optional<BuildLock> acquire(const std::filesystem::path& path, Outcome* outcome,
                                          std::error_code& error);
  // The same, waiting while another builder holds it, up to `patience`; Busy after that.
  static std::optional<BuildLock> acquire_waiting(const std::filesystem::path& path,
                                                  std::chrono::milliseconds patience,
                                                  Outcome* outcome, std::error_code& error);

  // Releases the lock when it goes away; the file stays unless remove_file() took it away.
  BuildLock(BuildLock&& other) noexcept = default;
  BuildLock& operator=(BuildLock&& other) noexcept = default;

  // Removes the lock file while still holding it (the build is complete).
  bool remove_file(std::error_code& error);
  const std::filesystem::path& path() const { return path_; }

 private:
  BuildLock(platform::UniqueFd fd, std::filesystem::path path)
      : fd_(std::move(fd)), path_(std::move(path)) {}
  platform::UniqueFd fd_;
  std::filesystem::path path_;
};

}  // namespace celldict::update
