/*
 * Builds the pane's view and keeps the scheme list, the option form and each scheme's file in
 * step. The controller is the list's data source. When the selection changes, it writes the
 * options of the row being left before it shows the chosen one. Each build, import or removal ends
 * in loadScheme, which reads the folder again. The sheets, the open panel and the alerts live in
 * owned slots, each replaced only when it is idle. stop_work tears them all down, the build sheet
 * first. Preferences are read into the view once and are saved only after that.
 */
#include "preferences/codetablepane/codetable_controller.h"

#include <system_error>

#include "platform/files.h"
#include "platform/gfx/image.h"
#include "platform/ui/window_registry.h"
#include "preferences/codetable/build_folder.h"
#include "preferences/codetablepane/dialogs.h"
#include "preferences/codetablepane/pane_log.h"
#include "preferences/panekit/pane_bundle.h"
#include "preferences/panekit/pane_view.h"
#include "preferences/panekit/redisplay.h"

namespace codetablepane {

using panekit::pane_string;
using platform::plist::Dictionary;
using platform::plist::Value;
using platform::ui::Rect;

namespace {

constexpr double kWidth = 600;
// The list of schemes, with room for a name of thirty letters; the options at its right.
constexpr double kListWidth = 240;
// 20 + 240 + 20 = 280: the list starts 20 in and is 240 wide, then comes a 20 gap. The form is
// therefore 600 - 20 - 280 = 300 wide.
constexpr double kFormLeft = 20 + kListWidth + 20;
constexpr double kHeight = 380;

}  // namespace

// The host's run loop is fetched once here; ready() refuses every dialog while it is null.
PCTController::PCTController() : ViewPane("PCT_PANE_NAME", "plugin_link.png") {
  _loop = panekit::host_run_loop();
}

// The dialogs go before the members they call back into.
PCTController::~PCTController() { stop_work(); }

void PCTController::stop_work() {
  // The build sheet waits for its worker, which installs nothing once stopped.
  _buildSheet.reset();
  // After the build sheet come the other dialog slots. The open panel's and the removal question's
  // callbacks capture this, so they must not outlive the controller.
  _codeSheet.reset();
  _question.reset();
  _alert.reset();
  _openPanel.reset();
}

// The controls belong to the view. Their pointers are cleared and the form is replaced by an empty
// one, so no pointer to a freed control is kept.
void PCTController::forget_controls() {
  _applyCodeTable = nullptr;
  _schemeList = nullptr;
  _form = OptionForm();
  _addButton = _removeButton = _buildButton = _codeButton = nullptr;
}

void PCTController::setParentWindow(platform::ui::Window* window) { _parentWindow = window; }

// Every dialog needs the parent's registry and the run loop, so each dialog entry point checks
// this first.
bool PCTController::ready() const {
  return _view != nullptr && _parentWindow != nullptr && _parentWindow->registry() != nullptr &&
         _loop != nullptr;
}

// The folder's error text is dropped; callers can only test for an empty path.
std::string PCTController::folder() {
  std::string ignored;
  return codetable::PlugCodeTableFolder(&ignored);
}

void PCTController::build_view() {
  auto view = std::make_unique<PCTView>(Rect{0, 0, kWidth, kHeight}, this);
  view->set_identifier("pctPane");

  auto apply = std::make_unique<platform::ui::CheckBox>(Rect{20, kHeight - 36, 300, 22},
                                                        "Type with a code table");
  apply->set_identifier("applyCodeTable");
  apply->set_action([this](platform::ui::Button&) { applyPCT(); });
  _applyCodeTable = &view->add_subview(std::move(apply));

  auto table = std::make_unique<SchemeTable>(Rect{20, 80, kListWidth, kHeight - 130});
  table->set_identifier("schemeList");
  table->add_column({"NAME", "Code table", kListWidth});
  table->set_data_source(this);
  // `left` is the row being left. Saving it before show_scheme keeps the options edited there from
  // being overwritten by the chosen row's.
  table->set_selection_changed([this](int left, int chosen) {
    saveCurrentScheme(left);
    show_scheme(chosen);
  });
  _schemeList = &view->add_subview(std::move(table));

  // The form's top sits 76 below the view's top, beside the list and 300 wide.
  _form.add_to(*view, kFormLeft, kHeight - 76, kWidth - 20 - kFormLeft, "scheme");

  // Adds a titled button to the view and returns the view-owned pointer; the action is moved into
  // the button's callback.
  const auto button = [&view](Rect frame, const char* identifier, const char* title,
                              std::function<void()> action) {
    auto made = std::make_unique<platform::ui::Button>(frame, title);
    made->set_identifier(identifier);
    made->set_action([action = std::move(action)](platform::ui::Button&) { action(); });
    return &view->add_subview(std::move(made));
  };
  _addButton = button(Rect{20, 50, 28, 24}, "addScheme", "+", [this] { addScheme(); });
  _addButton->set_bezel_style(platform::ui::kSmallSquareBezelStyle);
  _removeButton = button(Rect{48, 50, 28, 24}, "removeScheme", "-", [this] { removeScheme(); });
  _removeButton->set_bezel_style(platform::ui::kSmallSquareBezelStyle);
  _buildButton = button(Rect{kFormLeft, 46, 140, 28}, "buildCustomTable", "New Table...",
                        [this] { buildCustomTable(); });
  _codeButton = button(Rect{kFormLeft + 150, 46, 140, 28}, "addNewCode", "Extra Codes...", [this] { addNewCode(); });

  // From here only _view points at the pane view; the unique_ptr no longer deletes it. The form
  // stays empty until a scheme is loaded.
  _view = view.release();
  _form.show(nullptr);
}

// --- The list -------------------------------------------------------------------------------

int PCTController::number_of_rows(const platform::ui::TableView& table) {
  // Only the scheme list has rows; any other table gets zero.
  return &table == _schemeList ? static_cast<int>(_schemes.size()) : 0;
}

std::optional<std::string> PCTController::object_value(const platform::ui::TableView& table,
                                                       std::string_view, int row) {
  // Every column shows the scheme's name; other tables and rows out of range get no value.
  if (&table != _schemeList || row < 0 || row >= static_cast<int>(_schemes.size())) return std::nullopt;
  return _schemes[row].name;
}

// A row the list still selects but _schemes no longer holds counts as no selection (-1).
int PCTController::selected_row() const {
  if (_schemeList == nullptr) return -1;
  const int row = _schemeList->selected_row();
  return row >= 0 && row < static_cast<int>(_schemes.size()) ? row : -1;
}

// Leftover builds are removed before the listing, so they never appear as schemes. The same row
// goes to the list and to the form, so a row of -1 leaves both empty. Enabling is then redone,
// because the list may have become empty or non-empty.
void PCTController::loadScheme(const std::string& name) {
  if (_view == nullptr) return;
  pane_log("Load scheme with " + name);
  codetable::RemoveAbandonedBuilds(folder(), pane_log);
  _schemes = codetable::ListSchemes(folder(), pane_log);
  const int row = codetable::FindScheme(_schemes, name);
  _schemeList->reload_data();
  _schemeList->select_row(row);
  show_scheme(row);
  update_enabling();
  panekit::redisplay_window_of(_schemeList);
}

void PCTController::show_scheme(int row) {
  if (row < 0 || row >= static_cast<int>(_schemes.size())) {
    _form.show(nullptr);
    return;
  }
  _form.show(&_schemes[row].line);
}

void PCTController::saveCurrentScheme(int row) {
  if (_view == nullptr || row < 0 || row >= static_cast<int>(_schemes.size())) return;
  codetable::InstalledScheme& scheme = _schemes[row];
  pane_log("Save current scheme:" + std::to_string(row) + ", name=" + scheme.name);
  // The form is read over the scheme's current line. For example, a max key length of 0 typed in
  // the form is put back to the scheme's own value, say 4.
  codetable::SchemeLine line = _form.read(scheme.line);
  // What cannot be a scheme's option keeps the value the scheme had.
  if (line.max_key_length < 1 || line.max_key_length > kMaxKeyLimit) {
    line.max_key_length = scheme.line.max_key_length;
  }
  if (!_form.wildcard_text().empty() && !codetable::IsWildcard(_form.wildcard_text())) {
    line.wildcard = scheme.line.wildcard;
  }
  // An unchanged line writes nothing, so changing the selection alone leaves files untouched.
  if (line == scheme.line) return;
  const std::string path = folder() + "/" + scheme.file;
  std::error_code ignored;
  // A file removed meanwhile is not written again.
  if (!std::filesystem::exists(path, ignored)) return;
  std::string why;
  if (!codetable::WriteSchemeFile(path, line, &why)) {
    pane_log("Open scheme file '" + path + "' failed! " + why);
    return;
  }
  // Memory changes only after the write succeeds, so a failed write is tried again at the next
  // save.
  scheme.line = line;
}

// The check box gates the list and the add and build buttons. The form and removal also need at
// least one scheme. Extra codes need only a scheme, whatever the check box says.
void PCTController::update_enabling() {
  if (_view == nullptr) return;
  const bool on = _applyCodeTable->is_on();
  const bool any = !_schemes.empty();
  _schemeList->set_enabled(on);
  _form.set_enabled(on && any);
  _addButton->set_enabled(on);
  _buildButton->set_enabled(on);
  _removeButton->set_enabled(on && any);
  _codeButton->set_enabled(any);
}

void PCTController::applyPCT() {
  update_enabling();
  panekit::redisplay_window_of(_view);
}

// --- Settings -------------------------------------------------------------------------------

void PCTController::loadPrefs(Dictionary& prefs) {
  // Without a pane view this returns before setting loaded_, so a later call tries again. A
  // missing or non-string scheme key becomes an empty name.
  if (loaded_) return;
  if (paneView() == nullptr) return;
  loaded_ = true;
  _applyCodeTable->set_on(panekit::is_set(prefs, kEnablePlugKey));
  const Value* scheme = prefs.find(kCodeTableSchemeKey);
  loadScheme(scheme != nullptr ? scheme->string_value().value_or("") : "");
}

// Nothing is written before the prefs were loaded, so an empty form never replaces the stored
// values.
void PCTController::savePrefs(Dictionary& prefs) {
  if (!loaded_ || _view == nullptr) return;
  const int row = selected_row();
  saveCurrentScheme(row);
  // EnablePlug is true only with the box on and a scheme selected; with no selection the scheme
  // key is erased.
  prefs.set(kEnablePlugKey, Value(_applyCodeTable->is_on() && row >= 0));
  if (row >= 0) {
    prefs.set(kCodeTableSchemeKey, Value(_schemes[row].file));
  } else {
    prefs.erase(kCodeTableSchemeKey);
  }
}

void PCTController::info(const std::string& text) {
  if (ready()) run_alert(_alert, *_parentWindow, *_loop, "CodeTableInfo", "INFO_TITLE", text);
}

// --- Build ----------------------------------------------------------------------------------

void PCTController::buildCustomTable() {
  // A second click while the sheet is open or building does nothing. The form is saved first.
  // Resetting the old sheet waits for its finished worker before the new sheet is made. The new
  // sheet's callback lists the folder again and selects the built name.
  if (!ready() || (_buildSheet && (_buildSheet->is_open() || _buildSheet->is_building()))) return;
  saveCurrentScheme(selected_row());
  _buildSheet.reset();
  _buildSheet = std::make_unique<BuildSheet>(*_loop, *_parentWindow, folder(), _defaults.get(),
                                             [this](const std::string& name) { loadScheme(name); });
  _buildSheet->open();
}

// --- Import ---------------------------------------------------------------------------------

void PCTController::addScheme() {
  if (!ready() || (_openPanel && _openPanel->is_running())) return;
  _openPanel.reset();  // one panel of this name at a time: the program's port reaches it
  _openPanel = panekit::file_panel(*_parentWindow, *_loop, file_panel_spec("CodeTableOpenPanel", {"pct", "PCT"}),
                                   _defaults.get());
  if (!_openPanel) return;
  _openPanel->begin_sheet(*_parentWindow, [this](int return_code) { addSchemeDidEnd(return_code); });
}

void PCTController::addSchemeDidEnd(int return_code) {
  // A cancelled panel or one without URLs does nothing; only the first URL is imported.
  if (return_code != platform::ui::kPanelOKReturn || !_openPanel || _openPanel->urls().empty()) return;
  const std::filesystem::path chosen = _openPanel->urls().front();
  remember_folder(*_openPanel, _defaults.get());
  const std::string target = folder();
  std::error_code error;
  // The folder and any missing parents are created with mode 0700. An empty folder path is
  // reported as an import failure.
  if (target.empty() || !platform::files::make_directories(target, 0700, error)) {
    info(panekit::format_with(pane_string("PLUG_IMPORT_FAILED"), error.message()));
    return;
  }
  const std::string file = chosen.filename().string();
  std::string missing, why;
  switch (codetable::ImportScheme(chosen.string(), target, &missing, &why)) {
    case codetable::ImportOutcome::kImported:
      // The imported scheme is selected by the name GetLastName gives for its file name.
      loadScheme(codetable::GetLastName(file, ""));
      return;
    case codetable::ImportOutcome::kInsideFolder:
      info(pane_string("PLUG_IMPORT_INVALID_DIR"));
      return;
    case codetable::ImportOutcome::kBadName:
      info(pane_string("INPUT_SCHEME_NAME_INVALID"));
      return;
    case codetable::ImportOutcome::kNotScheme:
      info(panekit::format_with(pane_string("PLUG_IMPORT_NOT_SCHEME"), file));
      return;
    case codetable::ImportOutcome::kMissingIndex:
    case codetable::ImportOutcome::kMissingData: {
      // A missing name ending in ".idx" picks the index message and anything else the data one.
      // The format is filled twice, first with the chosen file and then with the missing one.
      const bool index = missing.ends_with(".idx");
      const std::string format = pane_string(index ? "PLUG_MISSING_IDX_FILE" : "PLUG_MISSING_DB_FILE");
      info(panekit::format_with(panekit::format_with(format, file), missing));
      return;
    }
    case codetable::ImportOutcome::kFailed:
      // The log gets the full path; the alert shows only the reason.
      pane_log("Import '" + chosen.string() + "' failed: " + why);
      info(panekit::format_with(pane_string("PLUG_IMPORT_FAILED"), why));
      return;
  }
}

// --- Remove ---------------------------------------------------------------------------------

void PCTController::removeScheme() {
  const int row = selected_row();
  // Nothing happens without a selection or while a question is already running. The default button
  // is No.
  if (!ready() || row < 0 || (_question && _question->is_running())) return;
  const std::string file = _schemes[row].file;
  _question.reset();  // one question of this name at a time: the program's port reaches it
  _question = std::make_unique<platform::ui::Alert>(*_parentWindow->registry(), *_loop,
                                                    _parentWindow->program(), "RemoveCodeTable");
  _question->set_message_text(pane_string("INFO_TITLE"));
  _question->set_informative_text(panekit::format_with(pane_string("PLUG_REMOVE_FILE"), _schemes[row].name));
  _question->add_button("BUTTON_NO", pane_string("BUTTON_NO"));
  _question->add_button("BUTTON_YES", pane_string("BUTTON_YES"));
  _question->set_default_button("BUTTON_NO");
  // The question names its file, not a row: the list may be read again before the answer.
  _question->begin_sheet(*_parentWindow, [this, file](int return_code) { removeSchemeDidEnd(return_code, file); });
}

void PCTController::removeSchemeDidEnd(int return_code, const std::string& file) {
  // Only the Yes button removes. The list is then read again with no name to select.
  if (!_question || return_code != _question->return_code("BUTTON_YES")) return;
  codetable::RemoveScheme(folder(), file);
  loadScheme("");
}

// --- Extra codes ----------------------------------------------------------------------------

void PCTController::addNewCode() {
  const int row = selected_row();
  // Unlike the build and add buttons, this does not depend on the check box. The sheet is made
  // once and reused; a second click while it is open does nothing.
  if (!ready() || row < 0 || (_codeSheet && _codeSheet->is_open())) return;
  saveCurrentScheme(row);
  if (!_codeSheet) _codeSheet = std::make_unique<ExtraCodeSheet>(*_loop, *_parentWindow);
  // Beside the table, where the engine looks for them: a table of a sub-folder has its own.
  const std::string& file = _schemes[row].file;
  // The last four characters of the file name are replaced by ".ex", so "abc/x.pct" opens folder +
  // "/abc/x.ex".
  _codeSheet->open(folder() + "/" + file.substr(0, file.size() - 4) + ".ex");
}

}  // namespace codetablepane
