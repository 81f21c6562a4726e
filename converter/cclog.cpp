/*
 * The converter's one shared log, built with the prefix that FormattedLog::program_prefix() gives,
 * so every line it writes carries that prefix.
 */
#include "converter/cclog.h"

namespace converter {

platform::FormattedLog cclog(platform::FormattedLog::program_prefix());

}  // namespace converter
