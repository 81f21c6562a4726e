/*
 * Defines the update log and loggable, which writes control characters as \xNN escapes and stops
 * with ... once the output has reached limit characters.
 */
#include "celldict/update/update_log.h"

#include <cstdio>

namespace celldict::update {

platform::FormattedLog updlog(platform::FormattedLog::program_prefix());

std::string loggable(std::string_view text, std::size_t limit) {
  std::string out;
  for (unsigned char c : text) {
    if (out.size() >= limit) {
      out += "...";
      break;
    }
    if (c < 0x20 || c == 0x7f) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace celldict::update
