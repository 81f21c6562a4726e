/*
 * Runs the silent list editor as a sheet on the pane's window: a table of the paths in the
 * pane-owned vector, with +, - and OK buttons. The sheet is its own table data source, answering
 * row counts, names and icons from that vector and from a desktop-entry catalogue rebuilt at each
 * reload. Adding goes through an open panel run on this panel; the chosen entries are resolved,
 * filtered, appended and reported in an alert. Removing erases the selected row. Every change ends
 * in reload, which refreshes the table and refits the panel width to the longest shown text.
 */
#include "preferences/advancedpane/silent_list_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/gfx/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/screens.h"
#include "platform/ui/window_registry.h"
#include "platform/ui/workspace_icon.h"
#include "preferences/advancedpane/linux_apps.h"
#include "preferences/advancedpane/pane_texts.h"
#include "preferences/advancedpane/sheet_views.h"
#include "preferences/advancedpane/silent_list.h"
#include "preferences/panekit/pane_bundle.h"
#include "preferences/panekit/redisplay.h"

namespace advpane {

using platform::ui::Rect;

namespace {

// The panel's starting size is also its minimum width: fit_to_paths never narrows it below kWidth.
constexpr double kWidth = 420;
constexpr double kHeight = 300;
constexpr double kMargin = 20;
constexpr double kIconColumnWidth = 36;
// What a cell keeps beside its text, with some to spare.
constexpr double kCellRoom = 12;
// The code OK passes to end_sheet; the handler given to begin_sheet ignores it.
constexpr int kQuitReturn = 1;

}  // namespace

SilentListSheet::SilentListSheet(platform::RunLoop& loop, platform::ui::Window& parent,
                                 std::vector<std::string>& apps)
    : loop_(loop),
      parent_(parent),
      panel_(parent.program(), kSilentListPanelName, Rect{0, 0, kWidth, kHeight}),
      silentListApps_(apps) {
  // addAppToSilentList returns early when the panel has no registry, since the open panel needs
  // one to take its name.
  if (parent.registry() != nullptr) parent.registry()->add(panel_);
  build_views();
}

// The open panel and alert go first, then the table stops calling back into this object, before an
// attached sheet is taken down.
SilentListSheet::~SilentListSheet() {
  openPanel_.reset();
  alert_.reset();
  silentList_->set_data_source(nullptr);
  if (panel_.is_sheet()) panel_.order_out();
}

void SilentListSheet::build_views() {
  auto root = std::make_unique<platform::ui::View>(Rect{0, 0, kWidth, kHeight});
  // The table leaves 60 points below it for the buttons. Its name column is 420 - 80 = 340 wide,
  // which with the 36-point icon column fits the 380-point table.
  auto table = std::make_unique<platform::ui::TableView>(
      Rect{kMargin, 60, kWidth - 2 * kMargin, kHeight - 80});
  table->set_identifier("silentList");
  table->set_row_height(34);
  table->add_column({kIconColumn, "", kIconColumnWidth, platform::ui::TableCellKind::Image});
  table->add_column({kAppNameColumn, text("COLUMN_APPNAME"), kWidth - 80});
  table->set_data_source(this);
  // silentList_ and quitButton_ point into views owned by the root; fit_to_paths resizes and moves
  // them later.
  silentList_ = &root->add_subview(std::move(table));

  add_button(*root, Rect{20, 16, 28, 28}, "addAppToSilentList", "+",
             [this] { addAppToSilentList(); });
  add_button(*root, Rect{48, 16, 28, 28}, "removeAppFromSilentList", "-",
             [this] { removeAppFromSilentList(); });
  quitButton_ = add_button(*root, Rect{kWidth - 96, 16, 76, 28}, "quitSilentList",
                           text("BUTTON_OK"), [this] { quitSilentList(); });
  panel_.set_content_view(std::move(root));
}

void SilentListSheet::reload() {
  // The catalogue is rebuilt before reload_data so names and icons match the entries installed
  // now. Fitting comes after because it measures the texts object_value returns.
  catalogue_ = ApplicationCatalogue();
  silentList_->reload_data();
  fit_to_paths();
  panekit::redisplay_window_of(silentList_);
}

void SilentListSheet::fit_to_paths() {
  // The paths are drawn in the interface font, one a line.
  double widest = 0;
  for (int row = 0; row < static_cast<int>(silentListApps_.size()); ++row) {
    // Measures the row's shown text, the name and path together, not the bare path.
    const std::string shown = object_value(*silentList_, kAppNameColumn, row).value_or("");
    widest = std::max(widest, platform::gfx::measure(shown, platform::ui::system_font()).width);
  }
  // For example, a widest text of 400.3 gives 40 + 36 + 401 + 12 = 489. A widest text of 300 gives
  // 388, which is raised to 420.
  const double needed = 2 * kMargin + kIconColumnWidth + std::ceil(widest) + kCellRoom;
  const double screen = platform::ui::main_screen().visible_frame.width;
  // The width is clamped to the screen's visible width, but it never drops below kWidth, even on a
  // narrower screen.
  const double width = std::max(kWidth, std::min(needed, screen));
  Rect frame = panel_.frame();
  if (frame.width == width) return;
  frame.width = width;
  panel_.set_frame(frame);
  Rect table = silentList_->frame();
  table.width = width - 2 * kMargin;
  silentList_->set_frame(table);
  // The OK button stays pinned to the right margin, while + and - keep their left positions.
  quitButton_->set_frame_origin({width - kMargin - quitButton_->frame().width,
                                 quitButton_->frame().y});
}

void SilentListSheet::customizeKeepSilentList() {
  // A second open while the sheet is attached is ignored. The reload comes first so the sheet
  // opens on the current vector at its fitted width.
  if (panel_.is_sheet()) return;
  reload();
  panel_.begin_sheet(parent_, loop_, [](int) {});
}

void SilentListSheet::addAppToSilentList() {
  // Nothing happens without a registry, or while an earlier open panel is still running.
  if (panel_.registry() == nullptr || (openPanel_ && openPanel_->is_running())) return;
  // The old panel leaves the program's windows before the new one takes its name.
  openPanel_.reset();
  openPanel_ = std::make_unique<platform::ui::OpenPanel>(*panel_.registry(), loop_,
                                                         panel_.program(), kAddAppPanelName);
  openPanel_->set_title(text("TITLE_ADD_APP"));
  // A program, a desktop entry or a bundle folder: what each names is worked out once chosen
  // (application_of), as no file type says it.
  openPanel_->set_can_choose_files(true);
  openPanel_->set_can_choose_directories(true);
  openPanel_->set_allows_multiple_selection(true);
  openPanel_->set_directory(applications_folder());
  const auto ended = [this](int return_code) { didChooseApps(return_code); };
  // If the open panel cannot run as a sheet on this panel, it runs on its own; either way it ends
  // in didChooseApps.
  if (!openPanel_->begin_sheet(panel_, ended)) openPanel_->begin(ended);
}

void SilentListSheet::didChooseApps(int return_code) {
  // A cancel, or an open panel already gone, changes nothing.
  if (return_code != platform::ui::kPanelOKReturn || !openPanel_) return;
  std::vector<std::string> programs;
  std::string not_applications;
  for (const std::string& chosen : openPanel_->filenames()) {
    const ChosenApplication application = application_of(chosen);
    // Entries that application_of refuses are logged and gathered for the alert; the others pass
    // on by their resolved path.
    if (application.refused.empty()) {
      programs.push_back(application.path);
      continue;
    }
    std::fprintf(stderr, "AdvancedPane: %s\n", application.refused.c_str());
    not_applications += (not_applications.empty() ? "" : ", ") + chosen;
  }
  // Paths already listed are dropped silently; only bar-holding paths come back as refused.
  const SilentListAddition addition = add_to_silent_list(silentListApps_, programs);
  reload();
  std::string refused;
  for (const std::string& path : addition.refused) {
    std::fprintf(stderr, "AdvancedPane: %s is not added to the silent list: it holds a \"|\".\n",
                 path.c_str());
    refused += (refused.empty() ? "" : ", ") + path;
  }
  // Only one alert is shown: refused bar paths take precedence, and the non-applications then go
  // unreported.
  if (!refused.empty()) {
    alert_.run_modal(parent_, loop_, "ERROR_TITLE",
                     panekit::format_with(text("ERROR_SILENT_APP_BAR"), refused));
  } else if (!not_applications.empty()) {
    alert_.run_modal(parent_, loop_, "ERROR_TITLE",
                     panekit::format_with(text("ERROR_SILENT_NOT_APP"), not_applications));
  }
}

void SilentListSheet::removeAppFromSilentList() {
  // The list's table selects one row at a time: the selected row is every selected row.
  const int row = silentList_->selected_row();
  // An out-of-range row, such as a negative one, changes nothing.
  if (row < 0 || row >= static_cast<int>(silentListApps_.size())) return;
  silentListApps_.erase(silentListApps_.begin() + row);
  // Clearing the selection keeps it from landing on the row that slid into the erased one's place.
  silentList_->select_row(-1);
  reload();
}

void SilentListSheet::quitSilentList() {
  // Closing is ignored unless the panel is attached as a sheet.
  if (!panel_.is_sheet()) return;
  panel_.end_sheet(kQuitReturn);
  panel_.order_out();
}

int SilentListSheet::number_of_rows(const platform::ui::TableView& table) {
  // Only its own table gets rows from this source; any other table gets none.
  return &table == silentList_ ? static_cast<int>(silentListApps_.size()) : 0;
}

std::optional<std::string> SilentListSheet::object_value(const platform::ui::TableView& table,
                                                         std::string_view column, int row) {
  if (&table != silentList_ || column != kAppNameColumn || row < 0 ||
      row >= static_cast<int>(silentListApps_.size())) {
    return std::nullopt;
  }
  // The application's name, where a desktop entry gives one, before its path.
  const std::string& path = silentListApps_[row];
  const DesktopEntry* entry = catalogue_.entry_for(path);
  // For example, an entry named "Mail" for /usr/bin/mail shows as "Mail — /usr/bin/mail". With no
  // entry, or an empty name, the path shows alone.
  return entry != nullptr && !entry->name.empty() ? entry->name + " — " + path : path;
}

std::optional<platform::ui::CellImage> SilentListSheet::image_value(
    const platform::ui::TableView& table, std::string_view column, int row) {
  if (&table != silentList_ || column != kIconColumn || row < 0 ||
      row >= static_cast<int>(silentListApps_.size())) {
    return std::nullopt;
  }
  // The catalogue's icon comes first, and the workspace icon for the path is the fallback.
  if (std::optional<platform::ui::CellImage> icon = catalogue_.icon_for(silentListApps_[row])) {
    return icon;
  }
  return platform::ui::workspace_icon(silentListApps_[row]);
}

}  // namespace advpane
