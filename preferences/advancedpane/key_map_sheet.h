// The punctuation map sheet: the table of keys and their values, with buttons to put the
// built-in map back, cancel and save. Its editor (KeyMapController) is made on the first
// opening, which loads the user's punct.def; each later opening loads the file again, dropping
// edits that were not saved, and tells which lines of the file the map leaves out. Save and
// Cancel are disabled while editFlag is set.
#pragma once

#include <memory>

#include "platform/runloop.h"
#include "platform/ui/controls.h"
#include "platform/ui/panel.h"
#include "platform/ui/table_view.h"
#include "preferences/advancedpane/key_map_controller.h"
#include "preferences/advancedpane/message_alert.h"

namespace advpane {

inline constexpr const char* kKeyPanelName = "KeyMapPanel";

class KeyMapSheet {
 public:
  // The sheet runs on `parent` and joins its window registry.
  KeyMapSheet(platform::RunLoop& loop, platform::ui::Window& parent);
  ~KeyMapSheet();
  KeyMapSheet(const KeyMapSheet&) = delete;
  KeyMapSheet& operator=(const KeyMapSheet&) = delete;

  // The pane's actions on the sheet.
  void modifyKeyMap();
  void resetToDefault();
  void saveKeyMap();
  void cancelKeyMap();

  bool is_open() const { return panel_.is_sheet(); }
  platform::ui::Window& window() { return panel_; }
  // Null before the first opening.
  KeyMapController* controller() const { return controller_.get(); }

 private:
  void build_views();
  void show_error(const std::string& message_key);
  // Save and Cancel follow editFlag.
  void update_buttons();
  void end(int return_code);

  platform::RunLoop& loop_;
  platform::ui::Window& parent_;
  platform::ui::Panel panel_;
  platform::ui::TableView* keyList_ = nullptr;
  platform::ui::Button* saveButton_ = nullptr;
  platform::ui::Button* cancelButton_ = nullptr;
  std::unique_ptr<KeyMapController> controller_;
  MessageAlert alert_{"KeyMapError"};
  // Names the lines of the file the map leaves out.
  MessageAlert skippedAlert_{"KeyMapSkipped"};
};

}  // namespace advpane
