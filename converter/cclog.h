// The converter's log: short plain lines, to standard error behind the program's name unless a
// test takes them.
#pragma once

#include "platform/formatted_log.h"

namespace converter {

using LogSink = platform::LogSinkSlot::Sink;

extern platform::FormattedLog cclog;

// An empty sink restores standard error. The previous sink is returned.
inline LogSink set_log_sink(LogSink sink) { return cclog.exchange_sink(std::move(sink)); }

}  // namespace converter
