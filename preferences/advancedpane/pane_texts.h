// Where the advanced pane finds its texts: the preferences program's string table first (it
// holds every pane's texts), then the pane's own, then the key itself so that a missing text
// shows.
#pragma once

#include <string>
#include <string_view>

namespace advpane {

std::string text(std::string_view key);

}  // namespace advpane
