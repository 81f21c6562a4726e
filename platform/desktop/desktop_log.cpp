#include "platform/desktop/desktop_log.h"

namespace platform::imk {

platform::FormattedLog& desktop_log() {
  // Never destroyed: a front end's last lines may come while the process ends.
  static auto* log = new platform::FormattedLog(platform::FormattedLog::program_prefix());
  return *log;
}

}  // namespace platform::imk
