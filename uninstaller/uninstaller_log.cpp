#include "uninstaller/uninstaller_log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "platform/log_sink.h"

namespace kepuninstaller {

namespace {

platform::LogSinkSlot& slot() {
  static platform::LogSinkSlot slot(std::string(program_invocation_short_name) + ": ");
  return slot;
}

}  // namespace

LogSink set_log_sink(LogSink sink) { return slot().exchange(std::move(sink)); }

void unlog(const char* format, ...) {
  char line[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  slot().write(line);
}

}  // namespace kepuninstaller
