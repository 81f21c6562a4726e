// The cell-dictionary update's log: short plain lines, to standard error behind the program's
// name unless a caller (the updater program, a test) takes them. Lines may come from any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/formatted_log.h"

namespace celldict::update {

using LogSink = platform::LogSinkSlot::Sink;

extern platform::FormattedLog updlog;

// An empty sink restores standard error. The previous sink is returned.
inline LogSink set_log_sink(LogSink sink) { return updlog.exchange_sink(std::move(sink)); }

// A text from outside (a reply line, an address) made fit for one log line: control bytes
// shown as "\xHH" and cut at `limit` bytes, so a hostile reply cannot forge or flood lines.
std::string loggable(std::string_view text, std::size_t limit = 256);

}  // namespace celldict::update
