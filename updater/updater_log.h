// The software updater's log lines, on stderr behind the program's name unless a test takes
// them.
#pragma once

#include "platform/formatted_log.h"

namespace kepupdater {

extern platform::FormattedLog uplog;

// Replaces where lines go; answers the previous sink (empty: stderr).
inline platform::LogSinkSlot::Sink set_log_sink(platform::LogSinkSlot::Sink sink) {
  return uplog.exchange_sink(std::move(sink));
}

}  // namespace kepupdater
