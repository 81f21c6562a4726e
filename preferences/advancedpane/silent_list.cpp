/*
 * Converts the silent list between its stored bar-joined string and a vector of paths. Also
 * appends chosen paths, refusing any path that holds a bar and skipping paths already listed.
 */
#include "preferences/advancedpane/silent_list.h"

#include <algorithm>

namespace advpane {

std::vector<std::string> split_silent_list(std::string_view stored) {
  std::vector<std::string> paths;
  // Without this early return, an empty string would split into one empty path.
  if (stored.empty()) return paths;
  while (true) {
    const std::size_t bar = stored.find(kSilentListSeparator);
    paths.emplace_back(stored.substr(0, bar));
    // Empty pieces are kept: "a||b" gives three paths, the middle one empty.
    if (bar == std::string_view::npos) break;
    stored.remove_prefix(bar + 1);
  }
  return paths;
}

std::string join_silent_list(const std::vector<std::string>& paths) {
  std::string stored;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) stored += kSilentListSeparator;
    stored += paths[i];
  }
  return stored;
}

SilentListAddition add_to_silent_list(std::vector<std::string>& list,
                                      const std::vector<std::string>& chosen) {
  SilentListAddition addition;
  for (const std::string& path : chosen) {
    // The bar check comes before the duplicate check, so a barred path never enters the list.
    if (path.find(kSilentListSeparator) != std::string::npos) {
      addition.refused.push_back(path);
    } else if (std::find(list.begin(), list.end(), path) == list.end()) {
      list.push_back(path);
      addition.added.push_back(path);
    }
  }
  return addition;
}

}  // namespace advpane
