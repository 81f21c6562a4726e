/*
 * Runs the double pinyin preferences pane: an enable check box, a list of schemes (shipped ones
 * first, then the user's), add and remove buttons, and a text view showing the selected scheme's
 * file. The table's selection guard links them: before the selection moves, the edited text is
 * written to the current user scheme, and only if that works is the new row read in. apply_enabled
 * and shouldSelectRow decide which controls are usable. loadPrefs fills the list once and picks
 * the saved scheme, while savePrefs and reloadPrefs commit typed text first.
 */
#include "preferences/doublepinyinpane/doublepinyin_controller.h"

#include <algorithm>
#include <cstdio>

#include "platform/gfx/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/window_registry.h"
#include "preferences/doublepinyinpane/pane_texts.h"
#include "preferences/panekit/pane_view.h"

namespace dpypane {

using platform::plist::Dictionary;
using platform::plist::Value;
using platform::ui::Rect;

namespace {

constexpr double kWidth = 560;
constexpr double kHeight = 360;
constexpr const char* kCheckColumn = "CHECK";
constexpr const char* kFileColumn = "FILE";
// Shipped schemes' names are grey, lighter on the selected row, while user rows keep the table's
// own colour.
constexpr platform::gfx::Colour kBuiltinText{0.5, 0.5, 0.5, 1};
constexpr platform::gfx::Colour kBuiltinSelectedText{0.85, 0.85, 0.85, 1};

void log_line(const std::string& line) {
  std::fprintf(stderr, "DoublePinyinPane: %s\n", line.c_str());
}

}  // namespace

DoublePinyinController::DoublePinyinController() : ViewPane("DPY_PANE_NAME", "DoublePinyin.png") {
  _loop = panekit::host_run_loop();
}

DoublePinyinController::~DoublePinyinController() { stop_work(); }

void DoublePinyinController::stop_work() {
  _question.reset();
  _errorAlert.reset();
}

void DoublePinyinController::forget_controls() {
  // Nulls the control pointers, so is_on and the checks on _schemeList see no controls.
  _enableDoublePinyin = nullptr;
  _addSchemeButton = nullptr;
  _removeSchemeButton = nullptr;
  _content = nullptr;
  _schemeList = nullptr;
}

void DoublePinyinController::build_view() {
  auto view = std::make_unique<DoublePinyinView>(Rect{0, 0, kWidth, kHeight}, this);
  view->set_identifier("doublePinyinPane");

  // The y axis grows upward, so the check box sits 40 below the top of the 360-high view.
  auto check = std::make_unique<platform::ui::CheckBox>(Rect{20, kHeight - 40, 300, 22},
                                                        text("DPY_ENABLE"));
  check->set_identifier("enableDoublePinyin");
  check->set_action([this](platform::ui::Button&) { enableDoublePinyin(); });
  _enableDoublePinyin = &view->add_subview(std::move(check));

  auto table = std::make_unique<SchemeTable>(Rect{20, 60, 180, kHeight - 110});
  table->set_identifier("schemeList");
  // The check column shows an image on the selected row only, and the file column shows and edits
  // the name.
  table->add_column({kCheckColumn, "", 20, platform::ui::TableCellKind::Image});
  table->add_column({kFileColumn, "", 160});
  table->set_data_source(this);
  // Short-circuit: if the current text cannot be written, the selection stays and the new row is
  // not read.
  table->set_selection_guard(
      [this](int row) { return selectionShouldChange() && shouldSelectRow(row); });
  _schemeList = &view->add_subview(std::move(table));

  const auto button = [&view](Rect frame, const char* identifier, const char* title,
                              std::function<void()> action) {
    auto made = std::make_unique<platform::ui::Button>(frame, title);
    made->set_identifier(identifier);
    made->set_bezel_style(platform::ui::kSmallSquareBezelStyle);
    made->set_action([action = std::move(action)](platform::ui::Button&) { action(); });
    return &view->add_subview(std::move(made));
  };
  _addSchemeButton = button(Rect{20, 30, 28, 24}, "addScheme", "+", [this] { addScheme(); });
  _removeSchemeButton =
      button(Rect{48, 30, 28, 24}, "removeScheme", "-", [this] { removeScheme(); });

  const Rect text_frame{215, 30, kWidth - 235, kHeight - 80};
  auto scroll = std::make_unique<platform::ui::ScrollView>(text_frame);
  scroll->set_identifier("contentScroll");
  auto content = std::make_unique<SchemeTextView>(Rect{0, 0, text_frame.width, text_frame.height});
  content->set_identifier("content");
  _content = content.get();
  scroll->set_document_view(std::move(content));
  view->add_subview(std::move(scroll));

  // Released from the unique_ptr, and from here the controller reaches the view through _view,
  // which apply_enabled and others test before use.
  _view = view.release();
  apply_enabled();
}

bool DoublePinyinController::is_on() const {
  // Without the check box, as before build_view or after forget_controls, the pane counts as off.
  return _enableDoublePinyin != nullptr && _enableDoublePinyin->is_on();
}

bool DoublePinyinController::is_user_row(int row) const {
  // False for -1, the table's no-selection row, and for shipped schemes.
  return row >= 0 && row < static_cast<int>(_spcList.size()) && _spcList[row].user;
}

void DoublePinyinController::apply_enabled() {
  if (_view == nullptr) return;
  const bool on = is_on();
  const bool user = is_user_row(_schemeList->selected_row());
  _schemeList->set_enabled(on);
  _addSchemeButton->set_enabled(on);
  _removeSchemeButton->set_enabled(on && user);
  // Editing also needs a readable file, so an unreadable scheme is never overwritten with the
  // empty text shown for it.
  _content->set_editable(on && user && _contentWritable);
}

void DoublePinyinController::enableDoublePinyin() { apply_enabled(); }

// --- Table ------------------------------------------------------------------------------------

int DoublePinyinController::number_of_rows(const platform::ui::TableView& table) {
  return &table == _schemeList ? static_cast<int>(_spcList.size()) : 0;
}

std::optional<std::string> DoublePinyinController::object_value(
    const platform::ui::TableView& table, std::string_view column, int row) {
  if (&table != _schemeList || row < 0 || row >= static_cast<int>(_spcList.size())) {
    return std::nullopt;
  }
  if (column == kFileColumn) return _spcList[row].name;
  // The check column's text is empty, and its image comes from image_value.
  return std::string();
}

std::optional<platform::ui::CellImage> DoublePinyinController::image_value(
    const platform::ui::TableView& table, std::string_view column, int row) {
  if (&table != _schemeList || column != kCheckColumn || row != _schemeList->selected_row() ||
      row < 0 || row >= static_cast<int>(_spcList.size())) {
    return std::nullopt;
  }
  // Loaded on first need, and while it is still empty, each call tries the load again.
  if (!_checkImage) {
    if (std::optional<std::filesystem::path> file = pane_resource("DoublePinyin.png")) {
      std::string why;
      _checkImage = platform::ui::load_cell_image(*file, &why);
    }
  }
  return _checkImage;
}

std::optional<platform::gfx::Colour> DoublePinyinController::text_colour(
    const platform::ui::TableView& table, std::string_view column, int row) {
  if (&table != _schemeList || column != kFileColumn || row < 0 ||
      row >= static_cast<int>(_spcList.size()) || _spcList[row].user) {
    return std::nullopt;
  }
  return row == _schemeList->selected_row() ? kBuiltinSelectedText : kBuiltinText;
}

bool DoublePinyinController::should_edit(platform::ui::TableView& table, std::string_view column,
                                         int row) {
  // Only the user's own names change; a shipped scheme keeps the name the engine knows it by.
  return &table == _schemeList && column == kFileColumn && is_on() && is_user_row(row);
}

void DoublePinyinController::set_object_value(platform::ui::TableView& table,
                                              std::string_view column, int row,
                                              const std::string& typed) {
  if (&table != _schemeList || column != kFileColumn) return;
  // The table's commit of a typed name goes straight to rename, which checks it and may refuse it.
  rename(row, typed);
}

void DoublePinyinController::reload_table() {
  if (_schemeList == nullptr) return;
  _schemeList->reload_data();
  _schemeList->set_needs_display();
}

bool DoublePinyinController::selectionShouldChange() {
  if (std::optional<std::string> why = write_selected()) {
    // write_selected fails only for a selected user row, so this index is in range.
    const SchemeRecord& scheme = _spcList[_schemeList->selected_row()];
    show_error(format_with(text("SPC_WRITE_FAILED"),
                           {scheme.name, why->empty() ? text("ERROR_NODESC") : *why}));
    // False keeps the selection on the row whose text could not be written.
    return false;
  }
  return true;
}

std::optional<std::string> DoublePinyinController::write_selected() {
  if (_schemeList == nullptr) return std::nullopt;
  const int row = _schemeList->selected_row();
  // Nothing to write counts as success: no table, no user row selected, or a file that could not
  // be read.
  if (!is_user_row(row) || !_contentWritable) return std::nullopt;
  std::string why;
  if (write_scheme(_spcList[row], _content->text(), &why)) return std::nullopt;
  return why;
}

bool DoublePinyinController::shouldSelectRow(int row) {
  if (row < 0 || row >= static_cast<int>(_spcList.size())) return false;
  const SchemeRecord& scheme = _spcList[row];
  // A Read outcome shows the file's text and any other shows nothing. Only Unreadable also blocks
  // editing and writing, so an empty scheme can still be filled in.
  const ReadScheme read = read_scheme(scheme);
  _content->show_text(read.outcome == ReadScheme::Outcome::Read ? read.text : std::string());
  _contentWritable = read.outcome != ReadScheme::Outcome::Unreadable;
  if (!_contentWritable) log_line("Cannot read the scheme " + scheme.file().string());
  // The table moves its selection after this answer; the controls follow the row it will be.
  const bool on = is_on();
  _removeSchemeButton->set_enabled(on && scheme.user);
  _content->set_editable(on && scheme.user && _contentWritable);
  // Any row in range may be selected, and refusals come only from selectionShouldChange.
  return true;
}

void DoublePinyinController::select_and_load(int row) {
  if (_schemeList == nullptr) return;
  if (row < 0 || row >= static_cast<int>(_spcList.size())) {
    // Out of range, -1 included, clears the selection and leaves nothing to write.
    _schemeList->select_row(-1);
    _content->show_text({});
    _contentWritable = false;
    apply_enabled();
    return;
  }
  _schemeList->select_row(row);
  _schemeList->scroll_row_to_visible(row);
  // Called directly rather than through selectionShouldChange, so no write of the previous text
  // happens here.
  shouldSelectRow(row);
  apply_enabled();
}

// --- Settings -----------------------------------------------------------------------------------

void DoublePinyinController::loadPrefs(Dictionary& prefs) {
  if (loaded_) return;
  // Without a view nothing is marked loaded, so a later call can still fill the pane.
  if (paneView() == nullptr) return;
  loaded_ = true;
  _enableDoublePinyin->set_on(panekit::is_set(prefs, kEnableKey));
  // Any name being typed is dropped, since the list is about to be replaced.
  _schemeList->end_editing(false);

  _spcList.clear();
  if (std::optional<std::filesystem::path> builtin = builtin_scheme_folder()) {
    // Shipped schemes come first and the user's are appended after them, and a missing shipped
    // folder leaves only the user's.
    _spcList = list_schemes(*builtin, false);
  }
  for (SchemeRecord& scheme : list_schemes(user_scheme_folder(), true)) {
    _spcList.push_back(std::move(scheme));
  }

  // A chosen scheme no longer listed selects nothing, so saving keeps the setting as it was.
  int row = _spcList.empty() ? -1 : 0;
  const Value* chosen = prefs.find(kSchemeKey);
  const std::string name = chosen != nullptr ? chosen->string_value().value_or("") : "";
  if (!name.empty()) {
    const auto found =
        std::find_if(_spcList.begin(), _spcList.end(),
                     [&](const SchemeRecord& scheme) { return same_name(scheme.name, name); });
    // Example: with two shipped schemes and the saved name matching the first user scheme, row is
    // 2.
    row = found == _spcList.end() ? -1 : static_cast<int>(found - _spcList.begin());
  }
  reload_table();
  select_and_load(row);
}

void DoublePinyinController::savePrefs(Dictionary& prefs) {
  if (!loaded_ || _view == nullptr) return;
  // Closing the window is leaving the scheme too: what was typed is kept.
  _schemeList->end_editing(true);
  // A failed write is only logged here, with no alert.
  if (std::optional<std::string> why = write_selected()) {
    log_line("The scheme " + _spcList[_schemeList->selected_row()].name +
             " is not written: " + *why);
  }
  // The enable key is always written, and the scheme key only while a listed row is selected.
  prefs.set(kEnableKey, Value(is_on()));
  const int row = _schemeList->selected_row();
  if (row >= 0 && row < static_cast<int>(_spcList.size())) {
    prefs.set(kSchemeKey, Value(_spcList[row].name));
  }
}

void DoublePinyinController::reloadPrefs(Dictionary& prefs) {
  if (!loaded_) return;
  // The list is read again: what was typed goes to its file first.
  if (_view != nullptr) {
    _schemeList->end_editing(true);
    if (std::optional<std::string> why = write_selected()) log_line("Not written: " + *why);
  }
  FixedPane::reloadPrefs(prefs);
}

// --- Rename, add, remove ------------------------------------------------------------------

void DoublePinyinController::rename(int row, const std::string& typed) {
  // Only user rows and non-empty names are taken, and the scheme extension is added before any
  // comparison.
  if (!is_user_row(row) || typed.empty()) return;
  const std::string name = with_scheme_extension(typed);
  if (name == _spcList[row].name) return;
  if (!is_plain_file_name(name)) {
    show_error(format_with(text("SPC_NAME_INVALID"), {name}));
    return;
  }
  if (name_taken(_spcList, name, row, user_scheme_folder())) {
    show_error(format_with(text("SPC_NAME_DUPL"), {name}));
    return;
  }
  // The file keeps its old name; the text goes under the new one at the next write.
  _spcList[row].name = name;
  reload_table();
}

void DoublePinyinController::addScheme() {
  if (_view == nullptr || !is_on()) return;
  // A name still being typed is committed first, through set_object_value.
  _schemeList->end_editing(true);
  // The new row takes the selection: what was typed in the old one is written first.
  if (!selectionShouldChange()) return;
  const std::filesystem::path folder = user_scheme_folder();
  // An empty user folder gives no name and so the error.
  std::optional<std::string> name = folder.empty() ? std::nullopt : free_new_name(_spcList, folder);
  if (!name) {
    show_error(text("NEW_SPC_FAILED"));
    return;
  }
  // Nothing is written here: the new row's file is written by write_selected when its text is
  // left.
  _spcList.push_back({folder, *name, true});
  reload_table();
  select_and_load(static_cast<int>(_spcList.size()) - 1);
}

void DoublePinyinController::removeScheme() {
  // Asks one question at a time, and only with a window, registry and loop to show it on.
  if (_view == nullptr || _parentWindow == nullptr || _parentWindow->registry() == nullptr ||
      _loop == nullptr || (_question && _question->is_running())) {
    return;
  }
  const int row = _schemeList->selected_row();
  if (!is_user_row(row)) return;
  _schemeList->end_editing(true);
  // Copied, since the list may change before the answer comes.
  const SchemeRecord scheme = _spcList[row];
  // The old question leaves the program's windows before the new one takes its name.
  _question.reset();
  _question = std::make_unique<platform::ui::Alert>(*_parentWindow->registry(), *_loop,
                                                    _parentWindow->program(), "DeleteScheme");
  _question->set_message_text(text("QUESTION_TITLE"));
  _question->set_informative_text(format_with(text("DELETE_SPC_FILE"), {scheme.name}));
  _question->add_button("BUTTON_NO", text("BUTTON_NO"));
  _question->add_button("BUTTON_YES", text("BUTTON_YES"));
  // No is the default, so the default answer keeps the file.
  _question->set_default_button("BUTTON_NO");
  _question->begin_sheet(*_parentWindow,
                         [this, scheme](int return_code) { deleteDidEnd(return_code, scheme); });
}

void DoublePinyinController::deleteDidEnd(int return_code, const SchemeRecord& scheme) {
  if (_view == nullptr || !_question || return_code != _question->return_code("BUTTON_YES")) return;
  // The question named one scheme: it acts only while that scheme is still the selected row.
  const int row = _schemeList->selected_row();
  // Both the name and the base must still match, or the answer is dropped.
  if (!is_user_row(row) || _spcList[row].name != scheme.name || _spcList[row].base != scheme.base) {
    return;
  }
  std::error_code error;
  // symlink_status looks at the link itself, so a dangling link still counts as existing and
  // remove deletes the link, not its target.
  const bool existed =
      std::filesystem::exists(std::filesystem::symlink_status(scheme.file(), error));
  if (existed && !std::filesystem::remove(scheme.file(), error)) {
    // A failed delete is logged, and the row leaves the list anyway.
    log_line("Delete " + scheme.file().string() + " failed: " + error.message());
  }
  _spcList.erase(_spcList.begin() + row);
  // The selected index now names the next scheme while the text view still holds the deleted one's
  // text, and this keeps write_selected from writing that text there before the next row is
  // loaded.
  _contentWritable = false;
  reload_table();
  // Example: deleting row 2 of 3 selects row 1, and deleting the only row gives -1 and clears the
  // view.
  select_and_load(std::min(row, static_cast<int>(_spcList.size()) - 1));
}

void DoublePinyinController::show_error(const std::string& message) {
  log_line(message);
  // The message is always logged, but an alert needs a window with a registry and a loop.
  if (_parentWindow == nullptr || _parentWindow->registry() == nullptr || _loop == nullptr) return;
  // Kept until the next one, so the program's control port can still describe it.
  _errorAlert.reset();
  _errorAlert = std::make_unique<platform::ui::Alert>(
      *_parentWindow->registry(), *_loop, _parentWindow->program(), "DoublePinyinError");
  _errorAlert->set_message_text(text("ERROR_TITLE"));
  _errorAlert->set_informative_text(message);
  _errorAlert->add_button("BUTTON_OK", text("BUTTON_OK"));
  _errorAlert->run_modal();
}

}  // namespace dpypane
