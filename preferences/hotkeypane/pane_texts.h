// Where the menu shortcut pane finds its texts: the preferences program's string table first
// (it holds the pane's name), then the pane's own, then the key itself so that a missing text
// shows.
#pragma once

#include <string>
#include <string_view>

namespace hotkeypane {

std::string text(std::string_view key);

}  // namespace hotkeypane
