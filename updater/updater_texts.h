// The updater's interface texts: looked up by key in the program's localized strings, and
// filled in where a text holds "%@".
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kepupdater {

using TextOf = std::function<std::string(std::string_view key)>;

// `pattern` with each "%@" replaced by the next of `values`; a "%@" left without a value stays.
// The pattern is never used as a printf format, so a stray "%s" in a table stays text.
std::string fill_in(std::string_view pattern, const std::vector<std::string>& values);

}  // namespace kepupdater
