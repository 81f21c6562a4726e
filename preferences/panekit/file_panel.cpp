/*
 * Opens a single-file chooser as a sheet and remembers in user defaults the folder a file was
 * chosen from. file_panel starts the chooser in the remembered folder, or else in HOME.
 * ImportPanel::begin starts the sheet and observes the window's end-of-sheet notification.
 * panelDidEnd only records the chosen item and its folder. sheetDidEnd, which runs after
 * panelDidEnd, stores the folder and passes the item to the handler. stop drops the observer, the
 * panel and any recorded choice.
 */
#include "preferences/panekit/file_panel.h"

#include <cstdlib>

#include "platform/plist.h"
#include "platform/ui/window_registry.h"

namespace panekit {

std::unique_ptr<platform::ui::OpenPanel> file_panel(platform::ui::Window& parent, platform::RunLoop& loop,
                                                    const FilePanelSpec& spec,
                                                    platform::ui::UserDefaults* defaults) {
  // Without a window registry no panel can be built, and callers receive null.
  if (parent.registry() == nullptr) return nullptr;
  auto panel = std::make_unique<platform::ui::OpenPanel>(*parent.registry(), loop, parent.program(), spec.name);
  panel->set_can_choose_files(true);
  panel->set_can_choose_directories(spec.folders);
  panel->set_allows_multiple_selection(false);
  panel->set_allowed_file_types(spec.types);
  std::optional<std::string> last;
  if (defaults != nullptr) last = defaults->string(spec.last_folder_key);
  const char* home = std::getenv("HOME");
  // An empty remembered folder counts as none, and HOME is used only when it is an absolute path.
  if (last && !last->empty()) {
    panel->set_directory(*last);
  } else if (home != nullptr && home[0] == '/') {
    panel->set_directory(home);
  }
  return panel;
}

bool remember_folder(const std::filesystem::path& folder, const std::string& key,
                     platform::ui::UserDefaults* defaults, std::error_code& error) {
  error.clear();
  // When there are no defaults to write to, nothing is remembered and the call still succeeds.
  if (defaults == nullptr) return true;
  defaults->set(key, platform::plist::Value(folder.string()));
  return defaults->synchronize(error);
}

void ImportPanel::begin(platform::ui::Window& parent, platform::RunLoop& loop,
                        platform::ui::UserDefaults* defaults, Chosen on_chosen) {
  if (is_running()) return;
  stop();  // one panel of this name at a time: the program's port reaches it
  panel_ = file_panel(parent, loop, spec_, defaults);
  if (!panel_) return;
  defaults_ = defaults;
  onChosen_ = std::move(on_chosen);
  sheetEnded_ = platform::notify::NotificationCenter::local().add_observer(
      std::string(platform::ui::kWindowDidEndSheetNotification), std::nullopt,
      [this](const platform::notify::Notification&) { sheetDidEnd(); });
  // The panel's end handler never runs once the panel is gone, and the panel goes with this.
  if (!panel_->begin_sheet(parent, [this](int return_code) { panelDidEnd(return_code); })) {
    // When the sheet does not start, the observer is dropped, so the end of some other sheet
    // cannot run sheetDidEnd.
    sheetEnded_.reset();
  }
}

void ImportPanel::stop() {
  sheetEnded_.reset();
  panel_.reset();
  item_.reset();
  folder_.reset();
}

void ImportPanel::panelDidEnd(int return_code) {
  item_.reset();
  folder_.reset();
  // A cancel, or a panel with no chosen URL, leaves item_ empty, so sheetDidEnd then does nothing.
  if (return_code == platform::ui::kPanelCancelReturn || panel_->urls().empty()) return;
  item_ = panel_->urls().front();
  folder_ = panel_->directory();
}

void ImportPanel::sheetDidEnd() {
  // The observer is removed first, so later end-of-sheet notifications are ignored until begin
  // runs again.
  sheetEnded_.reset();
  if (!item_ || !folder_) return;
  const std::filesystem::path chosen = *item_;
  // The item is cleared before the handler runs, so a repeated notification cannot deliver the
  // same file twice.
  item_.reset();
  std::error_code error;
  if (!remember_folder(*folder_, spec_.last_folder_key, defaults_, error)) {
    log_("The import folder is not remembered: " + error.message());
  }
  // The handler may begin this panel again.
  const Chosen chosen_handler = onChosen_;
  // The local copy keeps the running callable alive even if begin assigns a new onChosen_ while it
  // runs.
  chosen_handler(chosen);
}

}  // namespace panekit
