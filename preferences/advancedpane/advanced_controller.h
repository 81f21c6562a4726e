// The advanced options pane: check boxes for settings of the server, the silent list, the keys
// that turn candidate pages, the binding of the candidate window to every Space, and the
// punctuation map editor.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/runloop.h"
#include "platform/ui/controls.h"
#include "platform/ui/view.h"
#include "preferences/advancedpane/key_map_sheet.h"
#include "preferences/advancedpane/message_alert.h"
#include "preferences/advancedpane/page_keys.h"
#include "preferences/advancedpane/silent_list_sheet.h"
#include "preferences/host/pane_protocol.h"
#include "preferences/panekit/view_pane.h"

namespace advpane {

class AdvancedPaneController;
using AdvancedPaneView = panekit::PaneView<AdvancedPaneController>;

class AdvancedPaneController : public panekit::ViewPane<AdvancedPaneController> {
 public:
  AdvancedPaneController();
  ~AdvancedPaneController() override;
  AdvancedPaneController(const AdvancedPaneController&) = delete;
  AdvancedPaneController& operator=(const AdvancedPaneController&) = delete;

  void setParentWindow(platform::ui::Window* window) override;
  void loadPrefs(platform::plist::Dictionary& prefs) override;
  void savePrefs(platform::plist::Dictionary& prefs) override;

  // The actions of the pane's own controls.
  void keepSilent();
  void setPageKey(PageDirection direction, int box);

 private:
  // A check box bound to a boolean setting.
  struct BoolSetting {
    const char* key;
    bool absent;  // what a missing key means
    platform::ui::CheckBox* box = nullptr;
  };

  void build_view() override;
  void forget_controls() override;
  void stop_work() override;
  // The sheets hang from the preferences window: made on first use, once there is one; false
  // when there is none.
  bool make_sheets();
  void apply_keep_silent();
  PageBoxes& boxes_of(PageDirection direction);

  std::array<BoolSetting, 11> _settings;
  platform::ui::Button* _customizeSilentListButton = nullptr;
  platform::ui::CheckBox* _keepSilent = nullptr;
  platform::ui::CheckBox* _counterSilent = nullptr;
  platform::ui::CheckBox* _assignSpaces = nullptr;
  PageBoxes _pageUp{};
  PageBoxes _pageDown{};
  platform::ui::Window* _parentWindow = nullptr;
  std::vector<std::string> _silentListApps;

  platform::RunLoop* _loop = nullptr;
  std::unique_ptr<SilentListSheet> _silentSheet;
  std::unique_ptr<KeyMapSheet> _keySheet;
  MessageAlert _pageAlert{"PageKeyInfo"};
};

}  // namespace advpane
