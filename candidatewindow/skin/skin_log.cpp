/*
 * Defines skin_log, the one logger that skin warnings go through.
 */
#include "candidatewindow/skin/skin_log.h"

namespace kepskin {

platform::FormattedLog skin_log("");

}  // namespace kepskin
