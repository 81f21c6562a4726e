#include "updater/updater_log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace kepupdater {

namespace {

platform::LogSinkSlot& slot() {
  static platform::LogSinkSlot slot(std::string(program_invocation_short_name) + ": ");
  return slot;
}

}  // namespace

platform::LogSinkSlot::Sink set_log_sink(platform::LogSinkSlot::Sink sink) { return slot().exchange(std::move(sink)); }

void uplog(const char* format, ...) {
  char line[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  slot().write(line);
}

}  // namespace kepupdater
