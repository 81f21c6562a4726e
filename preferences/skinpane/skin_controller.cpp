/*
 * The skin pane's controller: it builds the view, serves the skin table's rows from the records
 * loaded from the skin folder, and moves settings in and out of the preferences dictionary.
 * loadPrefs matches the stored skin path to a row and runs once per showing; savePrefs writes only
 * after a load. Imports from the open panel or from drops install archives and reload the list,
 * keeping the selection by folder; a removal asks first, deletes the folder and shifts the
 * selection. Dialogs need the view, a parent window in a registry, and the run loop taken at
 * construction.
 */
#include "preferences/skinpane/skin_controller.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "platform/files.h"
#include "platform/ui/window_registry.h"
#include "preferences/panekit/redisplay.h"
#include "preferences/skinpane/pane_texts.h"
#include "preferences/skinpane/skin_install.h"

namespace skinpane {

namespace fs = std::filesystem;
using platform::plist::Dictionary;
using platform::plist::Value;
using platform::ui::Rect;

namespace {

// The view's size; the table, buttons and layout box are placed relative to it.
constexpr double kWidth = 700;
constexpr double kHeight = 420;
// Column identifiers answered by image_value with pictures; the text columns are matched by name
// in object_value.
constexpr const char* kCheckedColumn = "CHECKED";
constexpr const char* kPreviewColumn = "PREVIEW";

void log_line(const std::string& line) { std::fprintf(stderr, "SkinPreferencePane: %s\n", line.c_str()); }

// lstat does not follow a final symbolic link, so a link counts as present even when its target is
// gone, and removal is judged on the link itself.
bool exists_unfollowed(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

// The panel is named "SkinOpenPanel", offers "ssf" items, allows folders, keeps its folder under
// kLastImportDirKey, and logs through log_line; a null run loop later keeps can_show_dialogs
// false.
SkinController::SkinController()
    : ViewPane("SKIN_PANE_NAME", "SkinDaruz.png"),
      _importPanel({"SkinOpenPanel", {"ssf"}, true, kLastImportDirKey}, log_line) {
  _loop = panekit::host_run_loop();
}

// Stops the panel and alerts before the members go.
SkinController::~SkinController() { stop_work(); }

// Stopping the panel means no choice is handed on; both alerts are destroyed.
void SkinController::stop_work() {
  _importPanel.stop();
  _question.reset();
  _errorAlert.reset();
}

// These point into the view and are cleared when it goes; the methods test _view or the pointer
// itself before using them.
void SkinController::forget_controls() {
  _skinList = nullptr;
  _enableDaruzSkin = nullptr;
  _addSkinButton = nullptr;
  _removeSkinButton = nullptr;
  _hideStatusBar = nullptr;
  _layout = nullptr;
}

void SkinController::build_view() {
  std::string why;
  // A missing skin folder is only logged: the view is still built, and loadSkin then leaves the
  // list empty.
  if (!ensure_skin_folder(skin_folder(), &why)) log_line("No skin folder: " + why);

  auto view = std::make_unique<SkinView>(Rect{0, 0, kWidth, kHeight}, this);
  view->set_identifier("skinPane");

  auto enable = std::make_unique<platform::ui::CheckBox>(Rect{20, kHeight - 40, 320, 22}, text("SKIN_ENABLE"));
  enable->set_identifier("enableDaruzSkin");
  enable->set_action([this](platform::ui::Button&) { enableDaruzSkin(); });
  _enableDaruzSkin = &view->add_subview(std::move(enable));

  // As wide as the view less 20 on each side, and 420 - 146 = 274 tall, starting at y 96.
  auto table = std::make_unique<SkinTable>(Rect{20, 96, kWidth - 40, kHeight - 146});
  table->set_identifier("skinList");
  // Each text column has room for "No Information", what a skin that says nothing of itself
  // shows, and the name for ten characters more; the date takes what the others leave.
  table->add_column({kCheckedColumn, "", 24, platform::ui::TableCellKind::Image});
  // The widths add up to 24 + 212 + 140 + 114 + 60 + 110 = 660, the table's width of 700 - 40.
  table->add_column({kPreviewColumn, text("SKIN_COLUMN_PREVIEW"), 212, platform::ui::TableCellKind::Image});
  table->add_column({"NAME", text("SKIN_COLUMN_NAME"), 140});
  table->add_column({"AUTHOR", text("SKIN_COLUMN_AUTHOR"), 114});
  table->add_column({"VERSION", text("SKIN_COLUMN_VERSION"), 60});
  table->add_column({"DATE", text("SKIN_COLUMN_DATE"), 110});
  table->set_data_source(this);
  // Dropped files go straight to importSkins, which skips names that are not skin packages.
  table->set_drop_action([this](const SkinTable::Files& files) { importSkins(files); });
  _skinList = &view->add_subview(std::move(table));

  // Each button gets the small square bezel; the pointer returned points into the view, which owns
  // the button.
  const auto button = [&view](Rect frame, const char* identifier, const char* title, std::function<void()> action) {
    auto made = std::make_unique<platform::ui::Button>(frame, title);
    made->set_identifier(identifier);
    made->set_bezel_style(platform::ui::kSmallSquareBezelStyle);
    made->set_action([action = std::move(action)](platform::ui::Button&) { action(); });
    return &view->add_subview(std::move(made));
  };
  _addSkinButton = button(Rect{20, 66, 28, 24}, "addSkin", "+", [this] { addSkin(); });
  _removeSkinButton = button(Rect{48, 66, 28, 24}, "removeSkin", "-", [this] { removeSkin(); });

  // Ends 20 short of the right edge: x 480 plus width 200 is 680.
  auto layout = std::make_unique<LayoutBox>(Rect{kWidth - 220, 66, 200, 24});
  layout->set_identifier("layout");
  layout->add_item(text("SKIN_LAYOUT_HORIZONTAL"));
  layout->add_item(text("SKIN_LAYOUT_VERTICAL"));
  layout->set_action([this](platform::ui::PopUpButton&) { layoutChanged(); });
  _layout = &view->add_subview(std::move(layout));

  auto hide = std::make_unique<platform::ui::CheckBox>(Rect{20, 24, 320, 22}, text("SKIN_HIDE_STATUS_BAR"));
  hide->set_identifier("hideStatusBar");
  _hideStatusBar = &view->add_subview(std::move(hide));

  // The view now belongs to _view; the layout is selected before loadSkin so the row height is set
  // before the table fills, and enableDaruzSkin makes the controls follow the switch.
  _view = view.release();
  _skinView = std::make_unique<kepskin::QBorderlessView>();
  prepare_preview_view(*_skinView);
  select_layout(0);
  enableDaruzSkin();
  loadSkin();
}

// --- Controls -------------------------------------------------------------------------------

bool SkinController::vertical_layout() const {
  // Item 0 is horizontal and 1 vertical; no selection (-1) counts as horizontal.
  return _layout != nullptr && _layout->index_of_selected_item() > 0;
}

void SkinController::select_layout(int item) {
  if (_layout == nullptr) return;
  _layout->select_item_at(item);
  apply_row_height();
}

void SkinController::apply_row_height() {
  if (_skinList == nullptr) return;
  _skinList->set_row_height(vertical_layout() ? kVerticalRowHeight : kHorizontalRowHeight);
}

void SkinController::layoutChanged() {
  apply_row_height();
  // The preview pictures depend on the layout (image_value picks the vertical or horizontal file),
  // so the rows are fetched again.
  reload_table();
}

void SkinController::enableDaruzSkin() {
  // Before the view is built the control pointers are null, so this does nothing.
  if (_view == nullptr) return;
  // The status-bar switch stays free: it means something without a skin too.
  const bool on = _enableDaruzSkin->is_on();
  _skinList->set_enabled(on);
  _addSkinButton->set_enabled(on);
  _removeSkinButton->set_enabled(on);
  _layout->set_enabled(on);
}

// --- Table ------------------------------------------------------------------------------------

void SkinController::loadSkin() {
  const fs::path folder = skin_folder();
  std::error_code error;
  // An empty path or one that is not a folder leaves the current list as it was.
  if (folder.empty() || !fs::is_directory(folder, error)) return;
  // The preview view is made here only when none exists yet.
  if (!_skinView) {
    _skinView = std::make_unique<kepskin::QBorderlessView>();
    prepare_preview_view(*_skinView);
  }
  _skins = load_skins(folder, *_skinView);
  reload_table();
}

void SkinController::reload_table() {
  if (_skinList == nullptr) return;
  _skinList->reload_data();
  // The data is reloaded and the holding window drawn again, so changed rows show at once.
  panekit::redisplay_window_of(_skinList);
}

int SkinController::number_of_rows(const platform::ui::TableView& table) {
  // Tables are told apart by address; any other table gets no rows.
  return &table == _skinList ? static_cast<int>(_skins.size()) : 0;
}

std::optional<std::string> SkinController::object_value(const platform::ui::TableView& table,
                                                        std::string_view column, int row) {
  // A row outside the list, or another table, gets no value, as does any column not named below.
  if (&table != _skinList || row < 0 || row >= static_cast<int>(_skins.size())) return std::nullopt;
  const SkinRecord& skin = _skins[static_cast<std::size_t>(row)];
  if (column == "NAME") return skin.name;
  if (column == "AUTHOR") return skin.author;
  if (column == "VERSION") return skin.version;
  if (column == "DATE") return skin.date;
  return std::nullopt;
}

std::optional<platform::ui::CellImage> SkinController::image_value(const platform::ui::TableView& table,
                                                                   std::string_view column, int row) {
  if (&table != _skinList || row < 0 || row >= static_cast<int>(_skins.size())) return std::nullopt;
  std::string why;
  if (column == kPreviewColumn) {
    const fs::path file = _skins[static_cast<std::size_t>(row)].path /
                          (vertical_layout() ? kPreviewVertical : kPreviewHorizontal);
    return platform::ui::load_cell_image(file, &why);
  }
  // The tick shows only on the selected row of the checked column.
  if (column != kCheckedColumn || row != _skinList->selected_row()) return std::nullopt;
  // Loaded once and cached; when the resource is missing it stays unset and is tried again on the
  // next request.
  if (!_checkImage) {
    if (std::optional<fs::path> file = pane_resource("KEPDict.png")) _checkImage = platform::ui::load_cell_image(*file, &why);
  }
  return _checkImage;
}

// --- Settings -----------------------------------------------------------------------------------

void SkinController::loadPrefs(Dictionary& prefs) {
  // Runs once per showing: reloadPrefs clears loaded_ to force another read, and paneView builds
  // the view first if needed.
  if (loaded_) return;
  if (paneView() == nullptr) return;
  loaded_ = true;
  // Cleared so that a removal from an earlier showing does not erase the skin settings on the next
  // save.
  _chosenRemoved = false;

  const Value* layout = prefs.find(kSkinLayoutKey);
  // Any nonzero integer selects the vertical layout; a missing or non-integer value gives the
  // horizontal one.
  select_layout(layout != nullptr && layout->integer_value().value_or(0) != 0 ? 1 : 0);

  int row = -1;
  const Value* chosen = prefs.find(kSkinPathKey);
  const std::string path = chosen != nullptr ? chosen->string_value().value_or("") : "";
  // Kept so that removeSkinDidEnd can tell that the stored skin was removed even when no row is
  // selected.
  _storedSkinPath = path;
  const auto found = std::find_if(_skins.begin(), _skins.end(),
                                  [&](const SkinRecord& skin) { return names_skin(skin, path); });
  // A path naming no loaded skin leaves row -1: nothing selected.
  if (found != _skins.end()) row = static_cast<int>(found - _skins.begin());
  reload_table();
  _skinList->select_row(row);
  if (row >= 0) _skinList->scroll_row_to_visible(row);

  _enableDaruzSkin->set_on(panekit::is_set(prefs, kEnableSkinKey));
  _hideStatusBar->set_on(panekit::is_set(prefs, kHideStatusBarKey));
  enableDaruzSkin();
}

void SkinController::savePrefs(Dictionary& prefs) {
  // Before a load, or without a view, the settings are left untouched, so a pane never shown
  // writes nothing.
  if (!loaded_ || _view == nullptr) return;
  // No selection (-1) is saved as 0, the horizontal layout.
  prefs.set(kSkinLayoutKey, Value(static_cast<std::int64_t>(std::max(_layout->index_of_selected_item(), 0))));
  const int row = _skinList->selected_row();
  if (row < 0 || row >= static_cast<int>(_skins.size())) {
    // A chosen skin that was removed is no skin to draw with; otherwise, with none chosen, the
    // skin settings stay as they were.
    if (_chosenRemoved) {
      prefs.erase(kSkinPathKey);
      prefs.set(kEnableSkinKey, Value(false));
    }
    return;
  }
  prefs.set(kSkinPathKey, Value(_skins[static_cast<std::size_t>(row)].path.string()));
  prefs.set(kEnableSkinKey, Value(_enableDaruzSkin->is_on()));
  prefs.set(kHideStatusBarKey, Value(_hideStatusBar->is_on()));
}

// --- Install ----------------------------------------------------------------------------------

bool SkinController::can_show_dialogs() const {
  // All four are needed: the view, a parent window, its registry for the sheet, and the run loop.
  return _view != nullptr && _parentWindow != nullptr && _parentWindow->registry() != nullptr && _loop != nullptr;
}

void SkinController::addSkin() {
  if (!can_show_dialogs()) return;
  // `_defaults.get()` may give null, in which case no folder is remembered; the callback runs only
  // when a file is chosen.
  _importPanel.begin(*_parentWindow, *_loop, _defaults.get(),
                     [this](const fs::path& chosen) { importFileSelected(chosen); });
}

void SkinController::importFileSelected(const fs::path& chosen) { importSkins({chosen}); }

void SkinController::importSkins(const std::vector<fs::path>& files) {
  std::string failures;
  bool tried = false;
  for (const fs::path& file : files) {
    // Names that are not skin packages are skipped without a message; if every name is skipped
    // nothing is reloaded or shown.
    if (!is_skin_package_name(file)) continue;
    tried = true;
    // Failures are joined by newlines into one message, e.g. two failed archives give "why1\nwhy2"
    // in a single error.
    if (std::string why = importSkin(file); !why.empty()) failures += (failures.empty() ? "" : "\n") + why;
  }
  if (!tried) return;
  // The list is rebuilt in name order: the chosen skin is found again by its folder, not its row.
  const std::optional<fs::path> chosen = selected_skin();
  loadSkin();
  select_skin(chosen);
  if (!failures.empty()) show_error(failures);
}

std::string SkinController::importSkin(const fs::path& archive) {
  std::string why;
  // An empty path from install_skin means failure, with the reason in `why`.
  if (install_skin(archive, skin_folder(), &why).empty()) {
    log_line(why);
    return why;
  }
  return {};
}

// --- Remove -----------------------------------------------------------------------------------

void SkinController::removeSkin() {
  // Only one question at a time: a second click while it runs does nothing.
  if (!can_show_dialogs() || _skinList == nullptr || (_question && _question->is_running())) return;
  const int row = _skinList->selected_row();
  if (row < 0 || row >= static_cast<int>(_skins.size())) return;
  const fs::path skin = _skins[static_cast<std::size_t>(row)].path;
  if (skin.empty()) return;
  // The previous question is destroyed before the new one is made.
  _question.reset();
  _question = std::make_unique<platform::ui::Alert>(*_parentWindow->registry(), *_loop, _parentWindow->program(),
                                                    "DeleteSkin");
  _question->set_message_text(text("QUESTION_TITLE"));
  _question->set_informative_text(format_with(text("DELETE_SKIN"), skin.string()));
  _question->add_button("BUTTON_NO", text("BUTTON_NO"));
  _question->add_button("BUTTON_YES", text("BUTTON_YES"));
  // "No" is the default button, so pressing Return does not delete.
  _question->set_default_button("BUTTON_NO");
  // The question names its skin by folder, not by row: the list may be rebuilt before the answer.
  _question->begin_sheet(*_parentWindow, [this, skin](int return_code) { removeSkinDidEnd(return_code, skin); });
}

void SkinController::removeSkinDidEnd(int return_code, const fs::path& skin) {
  // Only a "Yes" answer, and only while the view exists, deletes anything.
  if (_view == nullptr || !_question || return_code != _question->return_code("BUTTON_YES")) return;
  // A folder already gone leaves the list as it is.
  if (!exists_unfollowed(skin)) return;
  std::error_code error;
  // A failed removal is logged, but whether the folder still exists decides what follows.
  if (!platform::files::remove_tree(skin, error)) log_line("Delete " + skin.string() + " failed: " + error.message());
  // A folder still there keeps its row (it would come back at the next rebuild anyway), and the
  // user is told why it stayed.
  if (exists_unfollowed(skin)) {
    show_error(format_with(text("DELETE_SKIN_FAILED"), skin.string()) + (error ? " " + error.message() : ""));
    return;
  }
  const auto gone = std::find_if(_skins.begin(), _skins.end(), [&skin](const SkinRecord& record) { return record.path == skin; });
  // A folder no longer in the list needs no row change.
  if (gone == _skins.end()) return;
  const int row = static_cast<int>(gone - _skins.begin());
  const int selected = _skinList->selected_row();
  // The removed skin was the chosen one when its row was selected, or when nothing was selected
  // and it is the skin loadPrefs read from the settings.
  const bool was_chosen = selected == row || (selected < 0 && names_skin(*gone, _storedSkinPath));
  _skins.erase(gone);
  // The selection stays on the skin it was on; the removed one leaves none chosen, and skins
  // off until the user chooses another.
  reload_table();
  if (selected == row) _skinList->select_row(-1);
  // Example: selected row 5 and removed row 2 give row 4, the same skin one place up.
  if (selected > row) _skinList->select_row(selected - 1);
  // With _chosenRemoved set and the switch off, savePrefs erases the skin path and writes skins
  // off.
  if (was_chosen) {
    _chosenRemoved = true;
    _enableDaruzSkin->set_on(false);
    enableDaruzSkin();
    panekit::redisplay_window_of(_view);
  }
}

std::optional<fs::path> SkinController::selected_skin() const {
  if (_skinList == nullptr) return std::nullopt;
  const int row = _skinList->selected_row();
  if (row < 0 || row >= static_cast<int>(_skins.size())) return std::nullopt;
  return _skins[static_cast<std::size_t>(row)].path;
}

void SkinController::select_skin(const std::optional<fs::path>& skin) {
  if (_skinList == nullptr) return;
  int row = -1;
  if (skin) {
    // Matched by folder; a folder not found leaves nothing selected.
    const auto found = std::find_if(_skins.begin(), _skins.end(),
                                    [&](const SkinRecord& record) { return record.path == *skin; });
    if (found != _skins.end()) row = static_cast<int>(found - _skins.begin());
  }
  _skinList->select_row(row);
  if (row >= 0) _skinList->scroll_row_to_visible(row);
  reload_table();
}

void SkinController::show_error(const std::string& message) {
  if (!can_show_dialogs()) return;
  // Kept until the next one, so the program's control port can still describe it.
  _errorAlert.reset();
  _errorAlert = std::make_unique<platform::ui::Alert>(*_parentWindow->registry(), *_loop, _parentWindow->program(),
                                                      "SkinError");
  _errorAlert->set_message_text(text("ERROR_TITLE"));
  _errorAlert->set_informative_text(message);
  _errorAlert->add_button("BUTTON_OK", text("BUTTON_OK"));
  _errorAlert->run_modal();
}

}  // namespace skinpane
