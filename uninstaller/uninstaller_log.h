// The uninstallers' log: one line per call on standard error, prefixed with the program's
// name, unless a test installs a sink.
#pragma once

#include "platform/formatted_log.h"

namespace kepuninstaller {

using LogSink = platform::LogSinkSlot::Sink;

extern platform::FormattedLog unlog;

// Installs `sink` (an empty one restores standard error); answers the one it replaced.
inline LogSink set_log_sink(LogSink sink) { return unlog.exchange_sink(std::move(sink)); }

}  // namespace kepuninstaller
