#include "updater/package_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "updater/updater_log.h"

namespace kepupdater {

namespace fs = std::filesystem;

namespace {

// A lock won just as its last holder removed the file guards nothing; one more try finds the
// file a new holder made, or makes it.
constexpr int kLockTries = 3;

fs::path lock_path(const fs::path& package) {
  return package.parent_path() / ("." + package.filename().string() + ".lock");
}

// The name a download of `package` is written under: "." + its name + "." + six letters and
// digits (mkstemp's).
bool is_partial_name(const std::string& name, const std::string& package_name) {
  const std::string prefix = "." + package_name + ".";
  constexpr std::size_t kRandom = 6;
  return name.size() == prefix.size() + kRandom && name.compare(0, prefix.size(), prefix) == 0 &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

}  // namespace

fs::path package_path(const fs::path& home) { return home / "Library/KEP/Updater.dmg.zip"; }

std::optional<PackageDownloadLock> PackageDownloadLock::acquire(const fs::path& package, std::error_code& error) {
  const fs::path path = lock_path(package);
  for (int tries = 0; tries < kLockTries; ++tries) {
    std::optional<platform::files::FileLock> lock = platform::files::FileLock::acquire(path, /*wait=*/false, error);
    if (!lock) return std::nullopt;  // EWOULDBLOCK, which is EAGAIN, while another holds it
    if (platform::files::descriptor_names_path(lock->descriptor(), path)) return PackageDownloadLock(std::move(*lock), path);
  }
  error = std::make_error_code(std::errc::resource_unavailable_try_again);
  return std::nullopt;
}

PackageDownloadLock::PackageDownloadLock(PackageDownloadLock&& other) noexcept
    : lock_(std::move(other.lock_)), path_(std::exchange(other.path_, {})) {}

PackageDownloadLock::~PackageDownloadLock() {
  // Removed while still held, so that nobody can take a lock on a file about to go.
  if (!path_.empty()) ::unlink(path_.c_str());
}

std::vector<fs::path> remove_dead_partials(const fs::path& package) {
  std::vector<fs::path> removed;
  std::error_code error;
  const std::optional<PackageDownloadLock> lock = PackageDownloadLock::acquire(package, error);
  if (!lock) return removed;  // a session is downloading, or there is no data folder
  const std::string name = package.filename().string();
  for (const fs::directory_entry& entry :
       platform::files::list_directory(package.parent_path(), error, /*include_hidden=*/true)) {
    if (!is_partial_name(entry.path().filename().string(), name)) continue;
    struct stat st {};
    // lstat: a link or folder under such a name is not a download's.
    if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(entry.path().c_str()) == 0) {
      uplog("Removed %s, the partial download of a session that ended mid-way.", entry.path().c_str());
      removed.push_back(entry.path());
    }
  }
  return removed;
}

}  // namespace kepupdater
