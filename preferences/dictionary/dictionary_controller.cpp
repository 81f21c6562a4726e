/*
 * Drives the dictionary pane: build_view makes the table, the add and remove buttons, the two
 * update check boxes, Update Now and a status field, then load scans the Dictionary folder into
 * _dictArray, which the data source methods read row by row. A chosen .dict folder is copied in
 * here, a .scel file goes through an ImportSheet, and Update Now runs an UpdateRun. Deleting asks
 * through an Alert sheet that carries the folder's path, not its row. A delete, a successful cell
 * import and an update run post a distributed notice, and most actions first check ready().
 */
#include "preferences/dictionary/dictionary_controller.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "celldict/update/staged_import.h"
#include "celldict/update/update_log.h"
#include "platform/files.h"
#include "platform/gfx/image.h"
#include "platform/ui/window_registry.h"
#include "preferences/dictionary/dict_copy.h"
#include "preferences/dictionary/dict_remove.h"
#include "preferences/dictionary/pane_bundle.h"
#include "preferences/panekit/pane_view.h"

namespace dictpane {

namespace fs = std::filesystem;
using platform::plist::Dictionary;
using platform::plist::Value;
using platform::ui::Rect;

namespace {

// The pane's size; every control is placed against kWidth.
constexpr double kWidth = 600;
constexpr double kHeight = 380;

// True when anything is at `path`, a link included: lstat does not follow a final symbolic link,
// so a dangling link still counts as present.
bool exists_unfollowed(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// nullopt when the resource is not found; the loader's error text is dropped.
std::optional<platform::ui::CellImage> pane_image(std::string_view name) {
  std::optional<fs::path> file = pane_resource(name);
  if (!file) return std::nullopt;
  std::string ignored;
  return platform::ui::load_cell_image(*file, &ignored);
}

}  // namespace

// The import panel offers dict and scel, remembers its folder under kLastImportDirKey and writes
// its log lines to the update log; the run loop is taken from the host once, here.
DictionaryController::DictionaryController()
    : ViewPane("DICT_PANE_NAME", "Dictionary.png"),
      _importPanel({"DictionaryOpenPanel", {"dict", "scel"}, true, kLastImportDirKey},
                   [](const std::string& line) { celldict::update::updlog("%s", line.c_str()); }) {
  _loop = panekit::host_run_loop();
}

// Workers are stopped before the members they use are destroyed.
DictionaryController::~DictionaryController() { stop_work(); }

// Each reset destroys its object, so the next import, update or delete builds a fresh one.
void DictionaryController::stop_work() {
  // Each waits for its worker, which removes whatever it had half built.
  _importSheet.reset();
  _updateRun.reset();
  _question.reset();
  _importPanel.stop();
}

// The view owns these controls; with them null, reload_table does nothing after the view is gone.
void DictionaryController::forget_controls() {
  _dictList = nullptr;
  _checkForUpdates = nullptr;
  _hideUpdateWindow = nullptr;
  _updateNow = nullptr;
  _updateStatus = nullptr;
}

// The same window again keeps the current observer; a different one replaces it, and nullptr
// leaves none.
void DictionaryController::setParentWindow(platform::ui::Window* window) {
  if (window == _parentWindow) return;
  _sheetEndObserver.reset();
  _parentWindow = window;
  if (window == nullptr) return;
  // What a sheet on the window did (an import, an update run) shows in the list afterwards.
  _sheetEndObserver = platform::notify::NotificationCenter::local().add_observer(
      std::string(platform::ui::kWindowDidEndSheetNotification), window->name(),
      [this](const platform::notify::Notification& notification) { sheetDidEnd(notification); });
}

// Every sheet, alert or run the pane starts needs all four: the view, a parent window, that
// window's registry and the run loop.
bool DictionaryController::ready() const {
  return _view != nullptr && _parentWindow != nullptr && _parentWindow->registry() != nullptr &&
         _loop != nullptr;
}

// The view takes ownership of every control, and the controller keeps raw pointers that
// forget_controls clears; the method ends by scanning the folder and filling the table.
void DictionaryController::build_view() {
  auto view = std::make_unique<DictionaryView>(Rect{0, 0, kWidth, kHeight}, this);
  view->set_identifier("dictionaryPane");

  auto table = std::make_unique<platform::ui::TableView>(Rect{20, 130, kWidth - 40, 230});
  table->set_identifier("dictList");
  // Room for a name or remark of a dozen characters, a date and an eight-digit count; the
  // count takes what the others leave.
  table->add_column({"TYPE", "", 28, platform::ui::TableCellKind::Image});
  // The widths add to 28 + 186 + 186 + 84 + 76 = 560, the table's width of kWidth - 40.
  table->add_column({"NAME", "Name", 186});
  table->add_column({"AUTHOR", "Author", 186});
  table->add_column({"DATE", "Date", 84});
  table->add_column({"COUNT", "Words", 76});
  table->set_data_source(this);
  _dictList = &view->add_subview(std::move(table));

  // Returns the button as the view holds it, so the caller can restyle or resize it afterwards.
  const auto button = [&view](Rect frame, const char* identifier, const char* title,
                              std::function<void()> action) {
    auto made = std::make_unique<platform::ui::Button>(frame, title);
    made->set_identifier(identifier);
    made->set_bezel_style(platform::ui::kSmallSquareBezelStyle);
    made->set_action([action = std::move(action)](platform::ui::Button&) { action(); });
    return &view->add_subview(std::move(made));
  };
  button(Rect{20, 100, 28, 24}, "addDictionary", "+", [this] { addDictionary(); });
  button(Rect{48, 100, 28, 24}, "removeDictionary", "-", [this] { removeDictionary(); });

  // Made with zero width, then resized to fit its title.
  const auto check_box = [&view](double y, const char* identifier, const char* title) {
    auto made = std::make_unique<platform::ui::CheckBox>(Rect{20, y, 0, 22}, title);
    made->set_identifier(identifier);
    made->set_frame(Rect{20, y, made->fitting_width(), 22});
    return &view->add_subview(std::move(made));
  };
  _checkForUpdates =
      check_box(64, "checkForUpdates", "Check for dictionary updates automatically");
  _hideUpdateWindow = check_box(38, "hideUpdateWindow", "Hide the update window");
  _updateNow = button(Rect{kWidth - 140, 60, 120, 28}, "updateNow", "Update Now",
                      [this] { updateNow(); });
  _updateNow->set_bezel_style(platform::ui::kRoundedBezelStyle);
  // At least 120 wide, wider when its title needs it, then right-aligned 20 from the edge: at 120
  // wide, x is 600 - 20 - 120 = 460.
  const double update_width = std::max(120.0, _updateNow->fitting_width());
  _updateNow->set_frame(Rect{kWidth - 20 - update_width, 60, update_width, 28});
  // Two lines: a status the service's answer makes longer still shows whole.
  auto status = std::make_unique<platform::ui::TextField>(Rect{20, 2, kWidth - 40, 34});
  status->set_identifier("updateStatus");
  _updateStatus = &view->add_subview(std::move(status));

  // Released: from here _view is a raw pointer and the controller no longer owns the view.
  _view = view.release();
  load();
  reload_table();
}

void DictionaryController::load() {
  const fs::path folder = dictionary_folder();
  // An import killed in the middle left its private build folder; nobody else would take it
  // away while automatic updates are off.
  if (!folder.empty()) celldict::update::remove_abandoned_builds(folder);
  // Replaces the list wholesale, so a row index taken earlier may name another folder afterwards.
  _dictArray = scan_dictionaries(folder);
}

// Does nothing before the view is built or after its controls are forgotten.
void DictionaryController::reload_table() {
  if (_dictList == nullptr) return;
  _dictList->reload_data();
  redisplay_window_of(_dictList);
}

int DictionaryController::number_of_rows(const platform::ui::TableView& table) {
  if (&table == _dictList) return static_cast<int>(_dictArray.size());
  return 0;
}

std::optional<std::string> DictionaryController::object_value(const platform::ui::TableView& table,
                                                              std::string_view column, int row) {
  // Rows out of range and other tables give no value.
  if (&table != _dictList || row < 0 || row >= static_cast<int>(_dictArray.size())) {
    return std::nullopt;
  }
  // The TYPE column shows an image from image_value, so its text is empty.
  if (column == "TYPE") return std::string();
  return cell_text(_dictArray[row], column, [](std::string_view key) { return pane_string(key); });
}

std::optional<platform::ui::CellImage> DictionaryController::image_value(
    const platform::ui::TableView& table, std::string_view column, int row) {
  if (&table != _dictList || column != "TYPE" || row < 0 ||
      row >= static_cast<int>(_dictArray.size())) {
    return std::nullopt;
  }
  // Each image is loaded on first use and kept once loaded; a load that fails is tried again for
  // the next row that asks.
  std::optional<platform::ui::CellImage>& image = _dictArray[row].daruz ? _daruzImage : _kepImage;
  if (!image) image = pane_image(_dictArray[row].daruz ? "DaruzDict.png" : "KEPDict.png");
  return image;
}

// --- Settings -------------------------------------------------------------------------------

void DictionaryController::loadPrefs(Dictionary& prefs) {
  // Runs once, and only after the view exists, since the check boxes are set from prefs; later
  // calls leave the boxes as the user left them.
  if (loaded_) return;
  if (paneView() == nullptr) return;
  loaded_ = true;
  load();
  reload_table();
  _checkForUpdates->set_on(panekit::is_set(prefs, kAutoUpdateKey));
  _hideUpdateWindow->set_on(panekit::is_set(prefs, kHideUpdateWindowKey));
}

// Nothing is written before loadPrefs has set the boxes, so an unbuilt pane never overwrites the
// stored settings.
void DictionaryController::savePrefs(Dictionary& prefs) {
  if (!loaded_ || _view == nullptr) return;
  const bool update = _checkForUpdates->is_on();
  prefs.set(kAutoUpdateKey, Value(update));
  prefs.set(kHideUpdateWindowKey, Value(_hideUpdateWindow->is_on()));
  // The auto-update setting is stored twice: as a bool under kAutoUpdateKey and as 1 or 0 under
  // kAutoUpdatesKey.
  prefs.set(kAutoUpdatesKey, Value(update ? 1 : 0));
}

// --- Add ------------------------------------------------------------------------------------

void DictionaryController::addDictionary() {
  // The chosen path comes back through importFileSelected.
  if (!ready()) return;
  _importPanel.begin(*_parentWindow, *_loop, _defaults.get(),
                     [this](const fs::path& chosen) { importFileSelected(chosen); });
}

void DictionaryController::importFileSelected(const fs::path& chosen) {
  // The open panel takes the extensions in any letter case; so does what follows it.
  const std::string kind = lower_extension(chosen.filename().string());
  // A .scel goes to the import sheet, which rescans when it finishes; a .dict folder is copied
  // here; any other extension does nothing.
  if (kind == "scel") {
    importDaruzDictionary(chosen);
  } else if (kind == "dict") {
    std::string why;
    if (add_dict_folder(chosen, dictionary_folder(), &why) != AddOutcome::Added) {
      celldict::update::updlog("Add '%s' failed: %s", chosen.c_str(), why.c_str());
    }
    // The list is rescanned whether or not the copy succeeded, and a copied folder posts no change
    // notice.
    load();
    reload_table();
  }
}

// --- Delete ---------------------------------------------------------------------------------

void DictionaryController::removeDictionary() {
  if (!ready() || _dictList == nullptr) return;
  const int row = _dictList->selected_row();
  if (row < 0 || row >= static_cast<int>(_dictArray.size())) return;
  // Copied, because the sheet's callback must still hold it after _dictArray changes.
  const fs::path path = _dictArray[row].path;
  // A question still on screen stops here, so a second click cannot stack a second sheet.
  if (path.empty() || (_question && _question->is_running())) return;
  _question.reset();  // one question of this name at a time: the program's port reaches it
  _question = std::make_unique<platform::ui::Alert>(*_parentWindow->registry(), *_loop,
                                                    _parentWindow->program(), "DeleteDictionary");
  _question->set_message_text(pane_string("QUESTION_TITLE"));
  _question->set_informative_text(format_with(pane_string("DELETE_DICT"), path.string()));
  _question->add_button("BUTTON_NO", pane_string("BUTTON_NO"));
  _question->add_button("BUTTON_YES", pane_string("BUTTON_YES"));
  // No is the default answer, so the safe choice is the one taken without a click.
  _question->set_default_button("BUTTON_NO");
  // The question names its folder, not a row: the list may be rescanned before the answer.
  _question->begin_sheet(*_parentWindow,
                         [this, path](int return_code) { removeDictionaryDidEnd(return_code, path); });
}

void DictionaryController::removeDictionaryDidEnd(int return_code, const fs::path& path) {
  // Any answer but Yes, or a question already destroyed, leaves the folder; a path already gone
  // needs no removal.
  if (!_question || return_code != _question->return_code("BUTTON_YES")) return;
  if (!exists_unfollowed(path)) return;
  std::string why;
  if (!remove_dictionary(path, &why)) {
    celldict::update::updlog("Delete '%s' failed: %s", path.c_str(), why.c_str());
  }
  // Success is judged by whether the path still exists, not by remove_dictionary's answer: if
  // anything is left, the row stays and nothing is posted.
  if (exists_unfollowed(path)) return;
  // Only the matching entry is dropped rather than rescanning, so the other rows keep their order.
  std::erase_if(_dictArray, [&path](const DictEntry& entry) { return entry.path == path; });
  reload_table();
  post_dictionaries_changed();
}

// Tells other processes through the distributed center; a failed post is only logged.
void DictionaryController::post_dictionaries_changed() {
  std::error_code error;
  if (!platform::notify::post_distributed({kDictUpdatedNotification, kDictUpdatedObject}, error)) {
    celldict::update::updlog("Post %s failed: %s", kDictUpdatedNotification,
                             error.message().c_str());
  }
}

// --- Import -----------------------------------------------------------------------------------

void DictionaryController::importDaruzDictionary(const fs::path& file) {
  if (!ready()) return;
  // A sheet still importing or still open blocks a second import; a finished one is destroyed
  // before the new one is made.
  if (_importSheet && (_importSheet->is_importing() || _importSheet->is_open())) return;
  _importSheet.reset();
  _importSheet = std::make_unique<ImportSheet>(
      *_loop, *_parentWindow, dictionary_folder(),
      [this](const celldict::update::ImportResult& result) { importFinished(result); });
  // On failure open shows its own alert and the sheet object stays until the next import.
  _importSheet->open(file);
}

// ImportSheet calls this only when the import was not cancelled; the list is rescanned always, the
// notice posted only when something was imported.
void DictionaryController::importFinished(const celldict::update::ImportResult& result) {
  load();
  reload_table();
  if (result.imported()) post_dictionaries_changed();
}

void DictionaryController::sheetDidEnd(const platform::notify::Notification&) {
  // Any sheet on the parent window that posts the end notification rescans the list, but not once
  // the view is gone.
  if (_view == nullptr) return;
  celldict::update::updlog("Reload the dictionary list...");
  load();
  reload_table();
}

// --- Update now -------------------------------------------------------------------------------

void DictionaryController::updateNow() {
  // Refused while a run is still going; a finished run is destroyed before the new one. The run
  // drives the button and status field itself and posts the change notice through the callback
  // given to start.
  if (!ready() || (_updateRun && _updateRun->is_running())) return;
  _updateRun.reset();
  _updateRun = std::make_unique<UpdateRun>(*_loop, *_parentWindow, dictionary_folder(),
                                           service_base_address(_defaults.get()), _updateNow,
                                           _updateStatus, _dictArray);
  _updateRun->start([this] { post_dictionaries_changed(); });
}

}  // namespace dictpane
