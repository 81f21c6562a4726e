// The silent list sheet: the applications of the silent list with their icons (and names, where
// an installed desktop entry starts the program), a button that adds applications chosen in an
// open panel (programs, desktop entries or bundles: linux_apps.h), one that removes the selected row and one that
// closes the sheet. The list itself belongs to the pane, which loads and saves it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runloop.h"
#include "platform/ui/controls.h"
#include "platform/ui/open_panel.h"
#include "platform/ui/panel.h"
#include "platform/ui/table_view.h"
#include "preferences/advancedpane/linux_apps.h"
#include "preferences/advancedpane/message_alert.h"

namespace advpane {

inline constexpr const char* kSilentListPanelName = "SilentListPanel";
inline constexpr const char* kAddAppPanelName = "AddAppOpenPanel";
inline constexpr const char* kIconColumn = "ICON";
inline constexpr const char* kAppNameColumn = "APPNAME";

class SilentListSheet : public platform::ui::TableDataSource {
 public:
  // The sheet runs on `parent` and joins its window registry; it shows and edits `apps`.
  SilentListSheet(platform::RunLoop& loop, platform::ui::Window& parent,
                  std::vector<std::string>& apps);
  ~SilentListSheet() override;
  SilentListSheet(const SilentListSheet&) = delete;
  SilentListSheet& operator=(const SilentListSheet&) = delete;

  // The actions.
  void customizeKeepSilentList();
  void addAppToSilentList();
  void removeAppFromSilentList();
  void quitSilentList();

  bool is_open() const { return panel_.is_sheet(); }
  // Shows the list as it is now, the sheet as wide as its longest path needs.
  void reload();

  int number_of_rows(const platform::ui::TableView& table) override;
  std::optional<std::string> object_value(const platform::ui::TableView& table,
                                          std::string_view column, int row) override;
  std::optional<platform::ui::CellImage> image_value(const platform::ui::TableView& table,
                                                     std::string_view column, int row) override;

 private:
  void build_views();
  // Widens the sheet (up to the screen) so that every path shows on its line, or narrows it
  // back, never below its own width.
  void fit_to_paths();
  void didChooseApps(int return_code);

  platform::RunLoop& loop_;
  platform::ui::Window& parent_;
  platform::ui::Panel panel_;
  platform::ui::TableView* silentList_ = nullptr;
  platform::ui::Button* quitButton_ = nullptr;
  std::vector<std::string>& silentListApps_;
  std::unique_ptr<platform::ui::OpenPanel> openPanel_;
  MessageAlert alert_{"SilentListError"};
  // The installed desktop entries, read again at each reload.
  ApplicationCatalogue catalogue_;
};

}  // namespace advpane
