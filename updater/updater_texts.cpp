/*
 * Fills each "%@" in a text, in order, with the next given value.
 */
#include "updater/updater_texts.h"

namespace kepupdater {

std::string fill_in(std::string_view pattern, const std::vector<std::string>& values) {
  std::string filled;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // At the last index, compare reads only one character and so fails; a trailing "%" stays. For
    // example, "%@ of %@" with {"3"} gives "3 of %@".
    if (pattern.compare(i, 2, "%@") == 0 && next < values.size()) {
      filled += values[next++];
      // This skips the '@' of the matched pair.
      ++i;
    } else {
      filled += pattern[i];
    }
  }
  return filled;
}

}  // namespace kepupdater
