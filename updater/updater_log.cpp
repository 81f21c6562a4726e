/*
 * Defines the updater's single shared log, prefixed with the program's name.
 */
#include "updater/updater_log.h"

namespace kepupdater {

platform::FormattedLog uplog(platform::FormattedLog::program_prefix());

}  // namespace kepupdater
