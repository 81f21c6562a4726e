// The input menu as kep-type lists it after Ctrl-T (a terminal shows no menu): each item's tag
// and title with its check mark, and a word when the tag typed names nothing to choose.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/imk/input_method.h"

namespace kep_type {

// "1001 ✓简体  1002 繁体 ..." for the items (separators left out, a disabled item marked
// "(off)"), wrapped into lines that fit `columns`; an entry wider than that has a line alone.
std::vector<std::string> menu_lines(const std::vector<platform::imk::MenuItem>& items, int columns);

// Why choosing `tag` would do nothing ("menu item 77 does nothing: no such item", "...: it is
// disabled"); nullopt when it names an item to choose.
std::optional<std::string> menu_tag_refusal(const std::vector<platform::imk::MenuItem>& items,
                                            const std::string& tag);

}  // namespace kep_type
