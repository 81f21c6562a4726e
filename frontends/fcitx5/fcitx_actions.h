// The server's input menu as fcitx5 actions: the items a panel shows in the input method's menu
// (the modes with their check marks, the preferences program, the about window).
#pragma once

#include <fcitx/action.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/imk/input_method.h"

namespace kep_fcitx5 {

// Invokes the menu item of `tag` for the context it was chosen in.
using InvokeItem = std::function<void(fcitx::InputContext* context, int tag)>;

// One action per item, in order, separators kept. An item with a check mark (on or mixed) is
// checkable, checked when on; choosing an enabled item invokes it, a disabled one does nothing
// (fcitx5 actions cannot be greyed out).
std::vector<std::unique_ptr<fcitx::SimpleAction>> actions_for_menu(
    const std::vector<platform::imk::MenuItem>& items, const InvokeItem& invoke);

}  // namespace kep_fcitx5
