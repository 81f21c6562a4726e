/*
 * Makes one fcitx5 SimpleAction per menu item, in order; each enabled item's action holds its own
 * copy of `invoke` and the item's tag, so choosing it later calls back with the context it was
 * chosen in.
 */
#include "fcitx_actions.h"

namespace kep_fcitx5 {

std::vector<std::unique_ptr<fcitx::SimpleAction>> actions_for_menu(
    const std::vector<platform::imk::MenuItem>& items, const InvokeItem& invoke) {
  std::vector<std::unique_ptr<fcitx::SimpleAction>> actions;
  for (const platform::imk::MenuItem& item : items) {
    auto action = std::make_unique<fcitx::SimpleAction>();
    if (item.separator) {
      action->setSeparator(true);
    } else {
      action->setShortText(item.title);
      // State 0 is a plain command with no mark; 1 is on; any other value (the tests use -1) is
      // checkable but unchecked.
      action->setCheckable(item.state != 0);
      action->setChecked(item.state == 1);
      if (item.enabled) {
        action->connect<fcitx::SimpleAction::Activated>(
            [invoke, tag = item.tag](fcitx::InputContext* context) { invoke(context, tag); });
      }
    }
    actions.push_back(std::move(action));
  }
  return actions;
}

}  // namespace kep_fcitx5
