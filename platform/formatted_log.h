// A library's or program's printf-style log: each call formats one line and hands it to the
// log's sink slot, so it goes to standard error behind the log's prefix unless a caller (a
// program with its own log, a test) installs a sink. Lines may come from any thread.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <utility>

#include "platform/log_sink.h"

namespace platform {

class FormattedLog {
 public:
  // Longest line handed on, in bytes; a longer one is cut on a UTF-8 character boundary.
  static constexpr std::size_t kLineMax = 2047;

  // "name: " with the running program's name, the prefix of most programs' lines.
  static std::string program_prefix();

  // `prefix` goes before each line written to standard error ("" for none).
  explicit FormattedLog(std::string prefix) : slot_(std::move(prefix)) {}

  void operator()(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The same for a log whose own printf-style function hands its arguments on.
  void write(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

  // Installs `sink` (an empty one restores standard error); answers the sink it replaced.
  LogSinkSlot::Sink exchange_sink(LogSinkSlot::Sink sink) { return slot_.exchange(std::move(sink)); }

 private:
  LogSinkSlot slot_;
};

}  // namespace platform
