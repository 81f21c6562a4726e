// The desktop front ends' log: one line for each event a person looking into a desktop's input
// needs (a server that could not be started or went away, a front end that cannot start).
// Standard error behind the program's name unless the front end installs a sink (the fcitx5
// addon hands the lines to fcitx5's own log, since it runs inside fcitx5).
#pragma once

#include "platform/formatted_log.h"

namespace platform::imk {

platform::FormattedLog& desktop_log();

}  // namespace platform::imk
