/*
 * Holds the process's one input menu and runs its items by tag on behalf of a controller, exposed
 * through target() only during that run; free helpers find items by tag to set and read their
 * check marks.
 */
#include "IMKKEP/base/KEPInputMenu.h"

namespace imkkep {

KEPInputMenu& KEPInputMenu::shared() {
  static KEPInputMenu menu;
  return menu;
}

bool KEPInputMenu::perform(int tag, KEPInputController& controller) {
  // The previous target is restored afterwards, so a nested perform leaves the outer controller
  // targeted again.
  KEPInputController* previous = target_;
  target_ = &controller;
  const bool performed = menu_.perform(tag);
  target_ = previous;
  return performed;
}

platform::ui::MenuItem* IMEGetMenuItem(int tag) {
  return KEPInputMenu::shared().menu().item_with_tag(tag);
}

void KEPSetMenuItemOn(int tag, bool on) {
  if (platform::ui::MenuItem* item = IMEGetMenuItem(tag)) {
    item->state = on ? platform::ui::kStateOn : platform::ui::kStateOff;
  }
}

bool KEPMenuItemOn(int tag) {
  const platform::ui::MenuItem* item = IMEGetMenuItem(tag);
  return item != nullptr && item->state == platform::ui::kStateOn;
}

}  // namespace imkkep
