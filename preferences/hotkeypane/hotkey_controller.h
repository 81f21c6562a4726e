// The menu shortcut pane: seven fields that record the shortcuts of the input menu's commands,
// each with a button that clears it, kept in the setting "MenuShortcut". The server reads the
// setting when it builds its menu; nothing is sent to it.
#pragma once

#include <array>

#include "platform/ui/view.h"
#include "preferences/hotkeypane/hot_field.h"
#include "preferences/hotkeypane/shortcut_entry.h"
#include "preferences/panekit/view_pane.h"

namespace hotkeypane {

class HotkeyController;
using HotkeyView = panekit::PaneView<HotkeyController>;

class HotkeyController : public panekit::ViewPane<HotkeyController> {
 public:
  HotkeyController();
  HotkeyController(const HotkeyController&) = delete;
  HotkeyController& operator=(const HotkeyController&) = delete;

  void setParentWindow(platform::ui::Window* window) override { _parentWindow = window; }
  // Fills the fields once; later calls do nothing until reloadPrefs.
  void loadPrefs(platform::plist::Dictionary& prefs) override;
  void savePrefs(platform::plist::Dictionary& prefs) override;

  // Writes "MenuShortcut" from the fields.
  void saveShortcuts(platform::plist::Dictionary& prefs);
  // The action of the clear buttons: clears the field of row `row` (0 is the top).
  void clearHotkey(int row);

 private:
  void build_view() override;
  void forget_controls() override;

  // The column of clear buttons, "clear1" (top) to "clear7".
  platform::ui::View* _clearShortCut = nullptr;
  // The fields, "hotkey1" (top) to "hotkey7", in the order of the setting's entries.
  std::array<HotField*, kShortcutCount> _hotfields{};
  platform::ui::Window* _parentWindow = nullptr;
};

}  // namespace hotkeypane
