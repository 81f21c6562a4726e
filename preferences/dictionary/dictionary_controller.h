// The dictionary pane: the user's dictionaries in a table, adding a dictionary folder or
// importing a cell dictionary, deleting one, the automatic-update settings, and "update now".
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/notify.h"
#include "platform/runloop.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"
#include "preferences/dictionary/dict_scan.h"
#include "preferences/dictionary/import_sheet.h"
#include "preferences/dictionary/update_run.h"
#include "preferences/host/pane_protocol.h"
#include "preferences/panekit/file_panel.h"
#include "preferences/panekit/pane_defaults.h"
#include "preferences/panekit/view_pane.h"

namespace dictpane {

// Preference keys written by savePrefs: the auto-update box, the hide-update-window box, and the
// auto-update setting again as 1 or 0.
inline constexpr const char* kAutoUpdateKey = "DaruzDictAutoUpdate";
inline constexpr const char* kHideUpdateWindowKey = "HideDaruzUpdateWindow";
inline constexpr const char* kAutoUpdatesKey = "DaruzDictAutoUpdates";
// The folder the import panel last showed.
inline constexpr const char* kLastImportDirKey = "LAST_DICT_IMPORT_DIR";
// Name and object of the distributed notice posted after the installed dictionaries change; a
// listener must use the same pair.
inline constexpr const char* kDictUpdatedNotification = "DARUZ_DICT_UPDATED";
inline constexpr const char* kDictUpdatedObject = "IMKKEP";

// Declared ahead because the view type is a template over the controller.
class DictionaryController;
using DictionaryView = panekit::PaneView<DictionaryController>;

// Serves as its own table's data source; it owns the delete question, the import sheet and the
// update run, and stop_work, called by the destructor, destroys them.
class DictionaryController : public panekit::ViewPane<DictionaryController>,
                             public platform::ui::TableDataSource {
 public:
  DictionaryController();
  ~DictionaryController() override;
  DictionaryController(const DictionaryController&) = delete;
  DictionaryController& operator=(const DictionaryController&) = delete;

  void setParentWindow(platform::ui::Window* window) override;
  void loadPrefs(platform::plist::Dictionary& prefs) override;
  void savePrefs(platform::plist::Dictionary& prefs) override;

  int number_of_rows(const platform::ui::TableView& table) override;
  std::optional<std::string> object_value(const platform::ui::TableView& table,
                                          std::string_view column, int row) override;
  std::optional<platform::ui::CellImage> image_value(const platform::ui::TableView& table,
                                                     std::string_view column, int row) override;

  // The actions of the pane's buttons.
  void addDictionary();
  void removeDictionary();
  void updateNow();

  // Rescans the Dictionary folder into the list, removing the private folders of builds that
  // were killed in the middle first.
  void load();
  // The list as last scanned, or trimmed by a delete.
  const std::vector<DictEntry>& dictionaries() const { return _dictArray; }

 private:
  void build_view() override;
  void forget_controls() override;
  void reload_table();
  bool ready() const;
  void importFileSelected(const std::filesystem::path& chosen);
  void removeDictionaryDidEnd(int return_code, const std::filesystem::path& path);
  void importDaruzDictionary(const std::filesystem::path& file);
  void importFinished(const celldict::update::ImportResult& result);
  void sheetDidEnd(const platform::notify::Notification& notification);
  void post_dictionaries_changed();
  void stop_work() override;

  // Owned by the view; null before build_view and after forget_controls.
  platform::ui::TableView* _dictList = nullptr;
  platform::ui::CheckBox* _checkForUpdates = nullptr;
  platform::ui::CheckBox* _hideUpdateWindow = nullptr;
  platform::ui::Button* _updateNow = nullptr;
  platform::ui::TextField* _updateStatus = nullptr;
  // Set by setParentWindow and not owned.
  platform::ui::Window* _parentWindow = nullptr;
  platform::RunLoop* _loop = nullptr;
  // Table row i shows entry i.
  std::vector<DictEntry> _dictArray;

  panekit::PaneDefaults _defaults;
  panekit::ImportPanel _importPanel;
  // At most one delete question; kept until the next delete or stop_work.
  std::unique_ptr<platform::ui::Alert> _question;
  // Watches the parent window's sheet-end notification; replaced when the window changes.
  platform::notify::ObserverHandle _sheetEndObserver;
  std::unique_ptr<ImportSheet> _importSheet;
  std::unique_ptr<UpdateRun> _updateRun;
  // The table's two row images, loaded on first use.
  std::optional<platform::ui::CellImage> _daruzImage;
  std::optional<platform::ui::CellImage> _kepImage;
};

}  // namespace dictpane
