#include "platform/desktop/desktop_log.h"

#include <unistd.h>

#include <cstdio>

#include "platform/process.h"
#include "platform/unique_fd.h"

namespace platform::imk {

platform::FormattedLog& desktop_log() {
  // Never destroyed: a front end's last lines may come while the process ends.
  static auto* log = new platform::FormattedLog(platform::FormattedLog::program_prefix());
  return *log;
}

void log_to_file(const std::filesystem::path& file, std::string name) {
  desktop_log().exchange_sink([file, name = std::move(name)](const std::string& line) {
    const std::string entry = name + ": " + line + "\n";
    UniqueFd log(process::open_log(file));
    // One write: lines of the server and of other front ends appended meanwhile stay whole.
    if (log && ::write(log.get(), entry.data(), entry.size()) ==
                   static_cast<ssize_t>(entry.size())) {
      return;
    }
    std::fputs(entry.c_str(), stderr);
  });
}

}  // namespace platform::imk
