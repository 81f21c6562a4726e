/*
 * Finds the running program's bundle three folders above its executable and the user's home folder
 * from HOME. When either is unusable, it logs and returns nullopt; a HOME not starting with '/'
 * counts as unusable.
 */
#include "updater/program_place.h"

#include <cstdlib>
#include <system_error>

#include "updater/updater_log.h"

namespace kepupdater {

namespace fs = std::filesystem;

std::optional<ProgramPlace> find_program_place() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  std::optional<platform::Bundle> bundle = platform::Bundle::at(exe.parent_path().parent_path().parent_path());
  if (!bundle) {
    uplog("Cannot read the program's own bundle beside %s.", exe.c_str());
    return std::nullopt;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    uplog("HOME is unset or not absolute.");
    return std::nullopt;
  }
  return ProgramPlace{exe, std::move(*bundle), fs::path(home)};
}

}  // namespace kepupdater
