// Deleting an installed dictionary so that it stays deleted. A build of its update (the
// updater's or the dictionary pane's) holds the dictionary's build lock (build_lock.h) until
// its staging folder "__new__<name>" is in place; the delete takes the same lock, waiting for
// such a build to end, and under it removes the folder, the staging folder (which the server
// would swap in as the dictionary back) and the lock file. A build that takes the lock later
// finds the folder gone and stages nothing (staged_import.h).
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace celldict::update {

// How long a delete waits for a build of the same dictionary: builds take seconds; one that
// takes longer is stuck, and the delete is then not done.
inline constexpr std::chrono::milliseconds kDeleteWaitsForBuild{std::chrono::seconds(30)};

// Removes the dictionary folder `folder` of the Dictionary folder (a link is removed, never
// followed) and what was staged for it. False, with `why`, when it was not removed: a build
// still held its lock after `patience`, or the folder could not be removed.
bool remove_installed_dictionary(const std::filesystem::path& folder,
                                 std::chrono::milliseconds patience, std::string* why);

}  // namespace celldict::update
