// What the two uninstallers remove and stop. The user program works with the user's own
// rights and stops the user's own programs; the administrator program stops everyone's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kepuninstaller {

enum class Variant { User, Admin };

// The program's name: its control port, its windows' folder and its executable.
const char* program_name(Variant variant);

inline constexpr const char* kInputMethodBundle = "/Library/Input Methods/IMKKEP.app";
inline constexpr const char* kQuickLookPlugin = "/Library/QuickLook/KepSkinPreviewer.qlgenerator";
// Inside the home folder.
inline constexpr const char* kDataFolder = "Library/KEP";
inline constexpr const char* kPreferencesFolder = "Library/Preferences";

// The programs stopped first, in this order: the server before the programs it would start
// again. Any other program running from inside the removed bundle is stopped after them.
std::vector<std::string> process_names();

// A path to remove, split into a folder trusted as it is (the system folder holding an
// installed object, the home folder) and the part below it, where no link is followed.
struct Target {
  std::filesystem::path base;
  std::filesystem::path relative;

  std::filesystem::path full() const { return base / relative; }
};

// An absolute system path as a target under the root prefix `root`. The folder holding it is
// reached as the system reaches it, through links (an administrator may keep "Input Methods"
// on another disk); the object itself and everything inside it are never followed.
Target system_target(const std::filesystem::path& root, const char* absolute_path);

// The user's data: the data folder, then each of the settings files (file names) in the
// preferences folder.
std::vector<Target> user_targets(const std::filesystem::path& home, const std::vector<std::string>& preference_files);

// $HOME when it is set and absolute; nullopt otherwise, so that nothing relative to the
// working folder is ever taken for the user's data.
std::optional<std::filesystem::path> home_folder();

}  // namespace kepuninstaller
