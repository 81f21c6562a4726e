#include "preferences/dictionary/dict_remove.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "celldict/update/dictionary_removal.h"
#include "celldict/update/uid_scan.h"
#include "celldict/update/update_log.h"
#include "platform/files.h"

namespace dictpane {

namespace fs = std::filesystem;

namespace {

using celldict::update::kStagingPrefix;

// The engine's name for a dictionary's counters: the folder's name up to its last dot.
std::string counter_stem(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Whether another folder the engine opens (every folder of Dictionary/ but hidden and staging
// ones) keeps its counters under `stem`.
bool stem_in_use(const fs::path& dictionaries, const std::string& stem) {
  std::error_code error;
  for (const fs::directory_entry& entry : platform::files::list_directory(dictionaries, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with('.') ||
        ::strncasecmp(name.c_str(), kStagingPrefix.data(), kStagingPrefix.size()) == 0) {
      continue;
    }
    std::error_code ignored;
    if (entry.is_directory(ignored) && counter_stem(name) == stem) return true;
  }
  return false;
}

}  // namespace

fs::path counter_file_of(const fs::path& folder) {
  return folder.parent_path().parent_path() / (counter_stem(folder.filename().string()) + ".freq");
}

bool remove_dictionary(const fs::path& folder, std::string* why) {
  // Also an update staged for it, which would bring it back, under the lock that a build of
  // such an update holds.
  if (!celldict::update::remove_installed_dictionary(folder, celldict::update::kDeleteWaitsForBuild, why)) {
    return false;
  }
  const std::string stem = counter_stem(folder.filename().string());
  // The shipped dictionary keeps its counters there too; another folder of the same stem
  // shares the file with the one removed.
  if (stem == "system" || stem_in_use(folder.parent_path(), stem)) return true;
  const fs::path counters = counter_file_of(folder);
  if (::unlink(counters.c_str()) != 0 && errno != ENOENT) {
    celldict::update::updlog("Remove '%s' failed: %s", counters.c_str(), std::strerror(errno));
  }
  return true;
}

}  // namespace dictpane
