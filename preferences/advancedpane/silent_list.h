// The silent list: the applications in which input starts in English, kept in the settings as
// their paths joined by vertical bars. A path that holds a bar could not be read back as one
// path, so it is never taken in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace advpane {

inline constexpr char kSilentListSeparator = '|';

// The pieces of a stored list, in order; none for the empty string.
std::vector<std::string> split_silent_list(std::string_view stored);
// The paths joined by bars; "" for none.
std::string join_silent_list(const std::vector<std::string>& paths);

// What adding chosen paths did: the paths added, and those refused for holding a bar.
struct SilentListAddition {
  std::vector<std::string> added;
  std::vector<std::string> refused;
};
// Appends each chosen path not in the list yet, in order; a path holding a bar is refused.
SilentListAddition add_to_silent_list(std::vector<std::string>& list,
                                      const std::vector<std::string>& chosen);

}  // namespace advpane
