// Where the skin renderer's warnings go: standard error unless a caller installs its own sink.
#pragma once

#include "platform/formatted_log.h"

namespace kepskin {

using LogSink = platform::LogSinkSlot::Sink;

// printf-style, one line a call.
extern platform::FormattedLog skin_log;

// Installs `sink` (an empty one restores standard error); answers the sink it replaced.
inline LogSink set_log_sink(LogSink sink) { return skin_log.exchange_sink(std::move(sink)); }

}  // namespace kepskin
