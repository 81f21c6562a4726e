// The settings files of this system's programs, named as each program names its own:
// "<CFBundleIdentifier>.plist" of every bundle it ships. Read from the staged bundles before
// they are removed, so a program added later is covered without a list kept here.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kepuninstaller {

// "<identifier>.plist" for each bundle found at or below `bundles` (a folder whose Contents
// holds an Info.plist with a CFBundleIdentifier), sorted and without repeats. No link is
// followed; an identifier that is not a plain file name ("/", a leading ".") is left out.
std::vector<std::string> preference_files_of(const std::vector<std::filesystem::path>& bundles);

}  // namespace kepuninstaller
