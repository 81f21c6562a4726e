// Deleting a dictionary: its folder, an update staged for it, and the counter file the engine
// keeps for it in the data folder ("<folder name without extension>.freq"), so that the
// dictionary stays gone and a later one of the same name starts with counts of its own.
#pragma once

#include <filesystem>
#include <string>

namespace dictpane {

// The counter file the engine keeps for the dictionary folder `folder` of
// "<data folder>/Dictionary": "<data folder>/<name without its extension>.freq".
std::filesystem::path counter_file_of(const std::filesystem::path& folder);

// Removes `folder` (a folder of the Dictionary folder; links are removed, never followed) and
// an update staged for it, waiting for a build of that update to end
// (celldict/update/dictionary_removal.h), then its counter file unless another folder of the
// Dictionary folder still uses the same one or it is the shipped dictionary's ("system.freq").
// False, with `why`, when the folder was not removed; a counter file that cannot be removed is
// only logged.
bool remove_dictionary(const std::filesystem::path& folder, std::string* why);

}  // namespace dictpane
