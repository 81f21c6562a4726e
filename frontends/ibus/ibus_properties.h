// The server's input menu as IBus properties: the menu a panel shows for the engine.
#pragma once

#include <ibus.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/imk/input_method.h"

namespace kep_ibus {

// A floating property list, one property per item (separators kept), keyed by the item's tag.
IBusPropList* properties_for_menu(const std::vector<platform::imk::MenuItem>& items);

// The tag of a property made by properties_for_menu; nullopt for any other name.
std::optional<int> tag_of_property(std::string_view name);

}  // namespace kep_ibus
