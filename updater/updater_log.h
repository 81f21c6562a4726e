// The software updater's log lines, on stderr behind the program's name unless a test takes
// them.
#pragma once

#include "platform/log_sink.h"

namespace kepupdater {

void uplog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces where lines go; answers the previous sink (empty: stderr).
platform::LogSinkSlot::Sink set_log_sink(platform::LogSinkSlot::Sink sink);

}  // namespace kepupdater
