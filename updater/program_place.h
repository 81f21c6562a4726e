// Where an updater program runs: its executable, the bundle holding it and the user's home,
// as both updater programs find them at start.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/bundle.h"

namespace kepupdater {

struct ProgramPlace {
  std::filesystem::path executable;
  platform::Bundle bundle;
  std::filesystem::path home;
};

// nullopt, with the reason logged, when the bundle cannot be read or HOME is unset or relative.
std::optional<ProgramPlace> find_program_place();

}  // namespace kepupdater
