// The uninstallers' log: one line per call on standard error, prefixed with the program's
// name, unless a test installs a sink.
#pragma once

#include <functional>
#include <string>

namespace kepuninstaller {

using LogSink = std::function<void(const std::string& line)>;

// Installs `sink` (an empty one restores standard error); answers the one it replaced.
LogSink set_log_sink(LogSink sink);

void unlog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kepuninstaller
