// The skin pane: installs skin packages (".ssf") from the open panel or dropped on the list,
// shows the installed skins with their information and a preview drawn once per layout,
// removes them, and chooses the skin, its layout and the two switches the server reads.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "candidatewindow/skin/q_borderless_view.h"
#include "platform/runloop.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/popup_button.h"
#include "platform/ui/table_view.h"
#include "preferences/host/pane_protocol.h"
#include "preferences/panekit/file_panel.h"
#include "preferences/panekit/pane_defaults.h"
#include "preferences/panekit/view_pane.h"
#include "preferences/skinpane/layout_box.h"
#include "preferences/skinpane/skin_library.h"
#include "preferences/skinpane/skin_table.h"

namespace skinpane {

inline constexpr const char* kSkinLayoutKey = "SkinLayout";
inline constexpr const char* kSkinPathKey = "SkinPath";
inline constexpr const char* kEnableSkinKey = "EnableDaruzSkin";
inline constexpr const char* kHideStatusBarKey = "HideDaruzStatusBar";
inline constexpr const char* kLastImportDirKey = "LAST_SKIN_IMPORT_DIR";
// Row heights that fit each layout's preview.
inline constexpr double kHorizontalRowHeight = 118;
inline constexpr double kVerticalRowHeight = 188;

class SkinController;
using SkinView = panekit::PaneView<SkinController>;

class SkinController : public panekit::ViewPane<SkinController>,
                       public platform::ui::TableDataSource {
 public:
  SkinController();
  ~SkinController() override;
  SkinController(const SkinController&) = delete;
  SkinController& operator=(const SkinController&) = delete;

  void setParentWindow(platform::ui::Window* window) override { _parentWindow = window; }
  void loadPrefs(platform::plist::Dictionary& prefs) override;
  void savePrefs(platform::plist::Dictionary& prefs) override;

  int number_of_rows(const platform::ui::TableView& table) override;
  std::optional<std::string> object_value(const platform::ui::TableView& table,
                                          std::string_view column, int row) override;
  std::optional<platform::ui::CellImage> image_value(const platform::ui::TableView& table,
                                                     std::string_view column, int row) override;

  // The actions of the controls.
  void enableDaruzSkin();
  void layoutChanged();
  void addSkin();
  void removeSkin();

  // Installs, in order, every file whose name ends in "ssf" (what a drop on the list does);
  // others are passed over. Failures are told in one alert afterwards.
  void importSkins(const std::vector<std::filesystem::path>& files);

  // Rebuilds the list from the skin folder, drawing the previews that are missing.
  void loadSkin();
  const std::vector<SkinRecord>& skins() const { return _skins; }

 private:
  void build_view() override;
  void forget_controls() override;
  void stop_work() override;
  bool vertical_layout() const;
  void select_layout(int item);
  void apply_row_height();
  void reload_table();
  // Installs one archive; "" when installed, else why not.
  std::string importSkin(const std::filesystem::path& archive);
  void importFileSelected(const std::filesystem::path& chosen);
  void removeSkinDidEnd(int return_code, const std::filesystem::path& skin);
  void show_error(const std::string& message);
  // The selected skin's folder, and selecting a skin by its folder (none when it is not listed).
  std::optional<std::filesystem::path> selected_skin() const;
  void select_skin(const std::optional<std::filesystem::path>& skin);
  bool can_show_dialogs() const;

  SkinTable* _skinList = nullptr;
  platform::ui::CheckBox* _enableDaruzSkin = nullptr;
  platform::ui::Button* _addSkinButton = nullptr;
  platform::ui::Button* _removeSkinButton = nullptr;
  platform::ui::CheckBox* _hideStatusBar = nullptr;
  LayoutBox* _layout = nullptr;
  platform::ui::Window* _parentWindow = nullptr;
  // The SkinPath the settings held when loaded, and whether the chosen skin was removed since.
  std::string _storedSkinPath;
  bool _chosenRemoved = false;
  std::vector<SkinRecord> _skins;
  // The off-screen renderer that draws the previews.
  std::unique_ptr<kepskin::QBorderlessView> _skinView;

  platform::RunLoop* _loop = nullptr;
  panekit::PaneDefaults _defaults;
  panekit::ImportPanel _importPanel;
  std::unique_ptr<platform::ui::Alert> _question;
  std::unique_ptr<platform::ui::Alert> _errorAlert;
  std::optional<platform::ui::CellImage> _checkImage;
};

}  // namespace skinpane
