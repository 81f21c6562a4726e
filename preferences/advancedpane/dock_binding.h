// The binding of the candidate window to every Space, kept in the Dock's preferences file: an
// entry of its "workspaces-app-bindings" dictionary, from the candidate window program's bundle
// identifier to 65544. The file is only ever edited, never made: nothing is written when it is
// missing, when it is not a dictionary, or when the binding is as wanted already.
#pragma once

#include <filesystem>

namespace advpane {

inline constexpr const char* kDockBindingsKey = "workspaces-app-bindings";
inline constexpr const char* kCandidateWindowIdentifier =
    "com.corvana.inputmethod.imkkep.candidatewindow";
inline constexpr int kAllSpacesBinding = 65544;

// "$HOME/Library/Preferences/com.apple.dock.plist"; empty when HOME is unset or relative.
std::filesystem::path dock_preferences_file();

enum class DockUpdate { NoFile, NotADictionary, Unchanged, Written, WriteFailed };

// Adds (`assign`) or removes the candidate window's entry, keeping every other entry and key;
// the file is replaced atomically.
DockUpdate update_dock_binding(const std::filesystem::path& file, bool assign);

}  // namespace advpane
