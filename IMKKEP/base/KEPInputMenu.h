// The input menu every controller lists: its items, whose check marks are the server's record of
// the modes the user sees. The application delegate fills it with its items and their actions
// at start-up; the layers below it set and read the marks and run items by tag.
#pragma once

#include "platform/ui/menu.h"

namespace imkkep {

class KEPInputController;

// Tags of the input menu's items. The mode items keep the tags clients know; the commands that
// open something outside the server have tags of their own so that clients can invoke them.
enum KEPMenuTag : int {
  kMenuFullPunct = 1002,
  kMenuFullWidthRoman = 1003,
  kMenuFullWidthSpace = 1004,
  kMenuRoman = 1005,
  kMenuPinyin = 1006,
  kMenuDoublePinyin = 1007,
  kMenuPlug = 1008,
  kMenuSilent = 1009,
  kMenuTradOutput = 1010,
  kMenuPreferences = 1101,
  kMenuUserDictionaryManager = 1102,
  kMenuReleaseNote = 1103,
  kMenuHelp = 1104,
  kMenuOtherSoftware = 1105,
  kMenuBlog = 1106,
  kMenuAbout = 1107,
  kMenuAccessory = 1200,
};

class KEPInputMenu {
 public:
  // The one menu of the process; empty until the delegate fills it.
  static KEPInputMenu& shared();
  KEPInputMenu(const KEPInputMenu&) = delete;
  KEPInputMenu& operator=(const KEPInputMenu&) = delete;

  platform::ui::Menu& menu() { return menu_; }

  // Runs the item's action on behalf of `controller`, which target() names meanwhile. false
  // when the item does nothing.
  bool perform(int tag, KEPInputController& controller);
  // The controller whose menu is being used, while an item runs; nullptr otherwise.
  KEPInputController* target() const { return target_; }

 private:
  KEPInputMenu() = default;

  platform::ui::Menu menu_;
  KEPInputController* target_ = nullptr;
};

// The input menu's item with `tag`; nullptr when there is none.
platform::ui::MenuItem* IMEGetMenuItem(int tag);
// Sets the check mark of the menu item with `tag`; nothing when the menu has no such item.
void KEPSetMenuItemOn(int tag, bool on);
// Whether that item is checked (state exactly 1); a missing item reads as off.
bool KEPMenuItemOn(int tag);

}  // namespace imkkep
