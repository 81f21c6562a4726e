// The one-time set-up of the dictionary tools in a process (the updater program): the data
// folder and its Dictionary folder, and the engine's platform flag and resource folder. The
// builder needs no engine table, so none is loaded: a program that waits a day between checks
// holds nothing it does not use.
#pragma once

#include <filesystem>

namespace celldict::update {

// "<data folder>/Dictionary"; empty when there is no data folder (HOME unusable).
std::filesystem::path dictionary_folder();

// Creates the Dictionary folder (and the data folder) when missing and points the engine at
// its resources under the root prefix. 0, or -1 with the reason logged. Only the first call
// does the work; later ones answer its result.
int Initialize();

}  // namespace celldict::update
