// The desktop front ends' log: one line for each event a person looking into a desktop's input
// needs (a server that could not be started or went away, a front end that cannot start).
// Standard error behind the program's name until the front end sends it to the server's log
// file: a front end's standard error reaches nobody (ibus-daemon sends its engines' to
// /dev/null unless it runs verbose; fcitx5's goes wherever the desktop put fcitx5's).
#pragma once

#include <filesystem>
#include <string>

#include "platform/formatted_log.h"

namespace platform::imk {

platform::FormattedLog& desktop_log();

// The log's lines appended to `file` (the server's log, which a desktop user is told to read),
// each "NAME: line", the file opened for each line so that one moved away or removed is made
// again; a line that cannot be written goes to standard error instead.
void log_to_file(const std::filesystem::path& file, std::string name);

}  // namespace platform::imk
