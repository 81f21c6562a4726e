// The downloaded release package in the user's data folder. A download is written under a
// private temporary name beside the package and renamed over it only once whole, so an older
// package stays until then. The session downloading holds a lock for the whole transfer: a
// partial whose lock nobody holds was left by a session that died, and the next start removes
// it; a live session's partial is never touched.
#pragma once

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/files.h"

namespace kepupdater {

// home/Library/KEP/Updater.dmg.zip.
std::filesystem::path package_path(const std::filesystem::path& home);

// The lock of the package's downloads, held by one session at a time.
class PackageDownloadLock {
 public:
  // The lock, or nullopt with `error`: std::errc::resource_unavailable_try_again while another
  // session holds it, or why the lock file cannot be made.
  static std::optional<PackageDownloadLock> acquire(const std::filesystem::path& package, std::error_code& error);

  PackageDownloadLock(PackageDownloadLock&& other) noexcept;
  PackageDownloadLock& operator=(PackageDownloadLock&&) = delete;
  // Removes the lock file, then lets the lock go.
  ~PackageDownloadLock();

 private:
  PackageDownloadLock(platform::files::FileLock lock, std::filesystem::path path)
      : lock_(std::move(lock)), path_(std::move(path)) {}
  platform::files::FileLock lock_;
  std::filesystem::path path_;
};

// Removes the partial downloads of `package` that no live session is writing (none while a
// session downloads); the paths removed.
std::vector<std::filesystem::path> remove_dead_partials(const std::filesystem::path& package);

}  // namespace kepupdater
