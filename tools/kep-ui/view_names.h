// The names kep-ui's "click" takes for a window, read from the state the window last wrote, so
// that a person can see what there is to click without guessing identifiers.
#pragma once

#include <string>
#include <vector>

#include "platform/plist.h"

namespace kep_ui {

// The identifiers in a window's state: its toolbar's items, then its views depth first, each
// as "IDENTIFIER (KIND)", with ", hidden" for one not shown (nor clickable) and ", disabled"
// for a toolbar item that takes no click. Unnamed views are left out.
std::vector<std::string> clickable_names(const platform::plist::Dictionary& state);

}  // namespace kep_ui
