/*
 * Turns the declared locations into concrete removal targets and names the processes to stop:
 * system paths are moved under a root prefix and split at their last component, and user data
 * becomes targets based at the home folder.
 */
#include "uninstaller/uninstall_targets.h"

#include <cstdlib>
#include <string_view>

namespace kepuninstaller {

namespace fs = std::filesystem;

const char* program_name(Variant variant) {
  return variant == Variant::Admin ? "KEPUninstallerAdmin" : "KEPUninstallerUser";
}

std::vector<std::string> process_names() {
  return {"IMKKEP",           "IMKKEPCandidateWindow", "IMKKEPPreferences",
          "KEPUpdater",       "KEPUpdaterSession",     "KepCellDictUpdater",
          "IMKKEPSimp2TradConverter", "IMKKEPSentenceParser"};
}

Target system_target(const fs::path& root, const char* absolute_path) {
  // relative_path drops the leading slash, so root "/r" with "/Library/QuickLook/P.qlgenerator"
  // gives base "/r/Library/QuickLook" and relative "P.qlgenerator".
  const fs::path relative = fs::path(absolute_path).relative_path();
  return {root / relative.parent_path(), relative.filename()};
}

std::vector<Target> user_targets(const fs::path& home, const std::vector<std::string>& preference_files) {
  std::vector<Target> targets{{home, kDataFolder}};
  for (const std::string& file : preference_files) {
    targets.push_back({home, fs::path(kPreferencesFolder) / file});
  }
  return targets;
}

std::optional<fs::path> home_folder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return std::nullopt;
  return fs::path(home);
}

}  // namespace kepuninstaller
