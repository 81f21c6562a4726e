/*
 * Writes the server's printf-style lines through one lazily built log prefixed with the program's
 * name. KEPLog writes only while gServer.log_flag is nonzero, KEPLogAlways writes regardless, and
 * set_log_sink swaps where lines go.
 */
#include "IMKKEP/base/server_log.h"

#include <cstdarg>
#include <string>

#include "IMKKEP/base/server_state.h"
#include "platform/formatted_log.h"

namespace imkkep {
namespace {

platform::FormattedLog& server_log() {
  static platform::FormattedLog log(platform::FormattedLog::program_prefix());
  return log;
}

}  // namespace

void set_log_sink(LogSink sink) {
  platform::LogSinkSlot::Sink lines;
  // A null sink hands the log an empty sink.
  if (sink != nullptr) lines = [sink](const std::string& line) { sink(line.c_str()); };
  server_log().exchange_sink(std::move(lines));
}

void KEPLog(const char* format, ...) {
  if (gServer.log_flag == 0) return;
  va_list args;
  va_start(args, format);
  server_log().write(format, args);
  va_end(args);
}

void KEPLogAlways(const char* format, ...) {
  va_list args;
  va_start(args, format);
  server_log().write(format, args);
  va_end(args);
}

}  // namespace imkkep
