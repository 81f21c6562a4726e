#include "celldict/update/dictionary_removal.h"

#include <optional>
#include <system_error>

#include "celldict/update/build_lock.h"
#include "celldict/update/uid_scan.h"
#include "celldict/update/update_log.h"
#include "platform/files.h"

namespace celldict::update {

namespace fs = std::filesystem;

bool remove_installed_dictionary(const fs::path& folder, std::chrono::milliseconds patience,
                                 std::string* why) {
  const std::string name = folder.filename().string();
  const fs::path dictionaries = folder.parent_path();
  const fs::path lock_path = dictionaries / ("." + name);
  BuildLock::Outcome outcome;
  std::error_code error;
  std::optional<BuildLock> lock = BuildLock::acquire(lock_path, &outcome, error);
  if (outcome == BuildLock::Outcome::Busy) {
    updlog("'%s' is being rebuilt; its delete waits for the build to end.", name.c_str());
    lock = BuildLock::acquire_waiting(lock_path, patience, &outcome, error);
  }
  if (outcome == BuildLock::Outcome::Busy) {
    *why = "it is still being rebuilt";
    return false;
  }
  // A lock file that cannot be made (a read-only folder, something else in its place) guards
  // nothing; the folder is still removed when it can be.
  if (!lock) updlog("Warning: create locker file %s failed! (%s)", lock_path.c_str(), error.message().c_str());

  const bool removed = platform::files::remove_tree(folder, error);
  if (!removed) *why = error.message();
  if (removed) {
    const fs::path staged = dictionaries / (std::string(kStagingPrefix) + name);
    if (!platform::files::remove_tree(staged, error)) {
      updlog("Remove '%s' failed: %s", staged.c_str(), error.message().c_str());
    }
  }
  // Held, the lock file is ours to remove: no build is left for it to guard.
  if (lock && !lock->remove_file(error)) {
    updlog("Remove the locker file %s failed: %s", lock_path.c_str(), error.message().c_str());
  }
  return removed;
}

}  // namespace celldict::update
