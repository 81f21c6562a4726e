/*
 * Defines the uninstallers' single shared log, prefixed with the running program's name.
 */
#include "uninstaller/uninstaller_log.h"

namespace kepuninstaller {

platform::FormattedLog unlog(platform::FormattedLog::program_prefix());

}  // namespace kepuninstaller
