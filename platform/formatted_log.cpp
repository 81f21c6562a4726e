#include "platform/formatted_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "platform/text.h"

namespace platform {

std::string FormattedLog::program_prefix() { return std::string(program_invocation_short_name) + ": "; }

void FormattedLog::operator()(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write(format, args);
  va_end(args);
}

void FormattedLog::write(const char* format, va_list args) {
  // One byte past the limit shows whether the cut falls inside a character.
  char line[kLineMax + 2];
  const int full = std::vsnprintf(line, sizeof line, format, args);
  if (full < 0) return;
  const std::string_view formatted(line, std::min<std::size_t>(static_cast<std::size_t>(full), kLineMax + 1));
  std::string_view cut = text::utf8_prefix(formatted, kLineMax);
  // Bytes that are no UTF-8 (a hostile file's line) are cut at the limit, not stepped back over.
  if (cut.size() + 3 < kLineMax) cut = formatted.substr(0, kLineMax);
  slot_.write(std::string(cut));
}

}  // namespace platform
