// The pane's texts and its lines in the program's log.
#pragma once

#include <string>
#include <string_view>

namespace palettepane {

// A text of the preferences program's table, else the pane's own, else the key itself.
std::string text(std::string_view key);

void log_line(const std::string& line);

}  // namespace palettepane
