#include "uninstaller/uninstall_targets.h"

#include <cstdlib>
#include <string_view>

namespace kepuninstaller {

namespace fs = std::filesystem;

const char* program_name(Variant variant) {
  return variant == Variant::Admin ? "KEPUninstallerAdmin" : "KEPUninstallerUser";
}

std::vector<std::string> process_names(Variant variant) {
  std::vector<std::string> names{"IMKKEP", "IMKKEPCandidateWindow", "IMKKEPPreferences"};
  if (variant == Variant::Admin) names.push_back("KEPUpdater");
  names.insert(names.end(), {"KepCellDictUpdater", "IMKKEPSimp2TradConverter"});
  return names;
}

std::vector<std::string> preference_files(Variant variant) {
  std::vector<std::string> files{"com.corvana.inputmethod.IMKKEP.plist",
                                 "com.corvana.inputmethod.imkkep.candidatewindow.plist",
                                 "com.corvana.imkkepprefs.plist"};
  if (variant == Variant::Admin) files.push_back("com.corvana.imkkep.updater.plist");
  files.push_back("com.corvana.kepcelldictupdater.imkkep.plist");
  return files;
}

Target system_target(const fs::path& root, const char* absolute_path) {
  return {root, fs::path(absolute_path).relative_path()};
}

std::vector<Target> user_targets(Variant variant, const fs::path& home) {
  std::vector<Target> targets{{home, kDataFolder}};
  for (const std::string& file : preference_files(variant)) {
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
