// The scheme panel and the scheme menu: choosing, adding, naming, recolouring and removing
// colour schemes, and what the scheme list asks of the pane.
#include <algorithm>
#include <optional>
#include <string>

#include "platform/ui/window_registry.h"
#include "preferences/palettepane/candidate_palette_controller.h"
#include "preferences/palettepane/pane_texts.h"
#include "preferences/panekit/pane_view.h"

namespace palettepane {

using platform::ui::Rect;

namespace {

// This bounds the names addScheme tries, from stem0 through stem999. Past that it logs an error
// and adds nothing.
constexpr int kNewNameTries = 1000;
// The wells' labels: from right of the add and remove buttons to just short of the wells.
constexpr double kLabelLeft = 84;
constexpr double kLabelGap = 5;
// Where the scheme panel first opens, from the preferences window's origin.
constexpr platform::ui::Point kSchemePanelOffset{120, -60};

// Once per run of the program, as a person expects a panel they moved to stay there.
bool scheme_panel_placed = false;

}  // namespace

void CandidatePaletteController::build_scheme_panel() {
  // Without a parent window, the panel is registered under the program name "preferences".
  const std::string program = _parentWindow != nullptr ? _parentWindow->program() : "preferences";
  _colorSchemePanel = std::make_unique<platform::ui::Panel>(program, "ColorSchemePanel",
                                                            Rect{0, 0, 300, 300});
  _colorSchemePanel->set_title(text("SCHEME_PANEL_TITLE"));
  _colorSchemePanel->set_delegate(this);
  if (_parentWindow != nullptr && _parentWindow->registry() != nullptr) {
    _parentWindow->registry()->add(*_colorSchemePanel);
  }

  auto content = std::make_unique<platform::ui::View>(Rect{0, 0, 300, 300});
  auto table = std::make_unique<SchemeTable>(Rect{20, 90, 260, 190});
  table->set_identifier("colorSchemeList");
  table->add_column({kNameColumn, "", 258});
  table->set_data_source(_palLoader.get());
  // select_scheme_named and select_row do not pass through this guard, which only sees clicks. So
  // code that selects a row itself calls shouldSelectRow directly.
  table->set_selection_guard([this](int row) { return _palLoader->shouldSelectRow(row); });
  // The controller keeps pointers into the content view's subviews, so the content view is handed
  // on to the panel rather than dropped.
  _colorSchemeList = &content->add_subview(std::move(table));

  auto add = std::make_unique<platform::ui::Button>(Rect{20, 60, 28, 24}, "+");
  add->set_identifier("addScheme");
  add->set_bezel_style(platform::ui::kSmallSquareBezelStyle);
  add->set_action([this](platform::ui::Button&) { addScheme(); });
  content->add_subview(std::move(add));
  auto remove = std::make_unique<platform::ui::Button>(Rect{48, 60, 28, 24}, "-");
  remove->set_identifier("removeScheme");
  remove->set_bezel_style(platform::ui::kSmallSquareBezelStyle);
  remove->set_action([this](platform::ui::Button&) { removeScheme(); });
  _removeSchemeButton = &content->add_subview(std::move(remove));

  // Each well's label takes the room left of it, ending next to it.
  const auto well = [&content](Rect frame, const char* identifier, std::string_view label_key,
                               std::function<void()> action) {
    // The well at x 175 gets a label 175 − 5 − 84 = 86 wide, running from 84 to 170, with the
    // 5-point gap before the well.
    auto label = std::make_unique<platform::ui::TextField>(
        Rect{kLabelLeft, frame.y + 2, frame.x - kLabelGap - kLabelLeft, 22}, text(label_key));
    label->set_alignment(platform::ui::TextAlignment::Right);
    content->add_subview(std::move(label));
    auto made = std::make_unique<platform::ui::ColourWell>(frame);
    made->set_identifier(identifier);
    // The action is moved into the well's own callback, so it does not depend on this lambda's
    // lifetime.
    made->set_action([action = std::move(action)](platform::ui::ColourWell&) { action(); });
    return &content->add_subview(std::move(made));
  };
  // Both wells share changeColor, which tells them apart by which one is active.
  _foregroundColor = well({175, 52, 44, 26}, "foregroundColor", "FOREGROUND_LABEL",
                          [this] { changeColor(); });
  _backgroundColor = well({175, 20, 44, 26}, "backgroundColor", "BACKGROUND_LABEL",
                          [this] { changeColor(); });

  _colorSchemePanel->set_content_view(std::move(content));
}

// The result is empty when nothing is chosen or the chosen item is a separator. Callers treat
// empty as no scheme.
std::string CandidatePaletteController::selected_scheme() const {
  const platform::ui::PopUpItem* item = _colorScheme->selected_item();
  return item != nullptr && !item->separator ? item->title : std::string();
}

// This picks the first non-separator item whose title matches exactly. When there is no match it
// returns false and touches no selection.
bool CandidatePaletteController::select_scheme_named(const std::string& name) {
  const auto& items = _colorScheme->items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].separator && items[i].title == name) {
      _colorScheme->select_item_at(static_cast<int>(i));
      return true;
    }
  }
  return false;
}

void CandidatePaletteController::rebuild_scheme_menu() {
  // The chosen title is read before the items are cleared so it can be chosen again. When it was
  // empty or is gone, kDefaultScheme is tried, and if that is missing too, no further selection is
  // made.
  const std::string chosen = selected_scheme();
  _colorScheme->remove_all_items();
  for (const SchemeMenuItem& item : _palLoader->menu()) {
    if (item.separator) {
      _colorScheme->add_separator();
    } else {
      _colorScheme->add_item(item.title);
    }
  }
  if (chosen.empty() || !select_scheme_named(chosen)) select_scheme_named(kDefaultScheme);
}

void CandidatePaletteController::schemeSelected() {
  if (_view == nullptr) return;
  const std::string name = selected_scheme();
  const auto fore = _palLoader->schemeForegroundColorWithTitle(name);
  const auto back = _palLoader->schemeBackgroundColorWithTitle(name);
  // Unless both colours are found, the preview keeps its old colours and is not redrawn.
  if (!fore || !back) return;
  _previewer->setForegroundColor(*fore);
  _previewer->setBackgroundColor(*back);
  redisplay();
}

void CandidatePaletteController::customizeScheme() {
  if (_view == nullptr || !_colorSchemePanel) return;
  // scheme_panel_placed is set even when the checks below then keep the panel closed.
  if (!scheme_panel_placed && _parentWindow != nullptr) {
    const Rect parent = _parentWindow->frame();
    _colorSchemePanel->set_frame_origin(
        {parent.x + kSchemePanelOffset.x, parent.y + kSchemePanelOffset.y});
    scheme_panel_placed = true;
  }
  const std::string name = selected_scheme();
  const int row = _palLoader->rowForTitle(name);
  // The panel opens only for a scheme that has a table row and both colours. Otherwise it returns
  // quietly.
  if (row < 0 || !_palLoader->schemeForegroundColorWithTitle(name) ||
      !_palLoader->schemeBackgroundColorWithTitle(name)) {
    return;
  }
  _colorSchemeList->reload_data();
  _colorSchemeList->select_row(row);
  _colorSchemeList->scroll_row_to_visible(row);
  // select_row does not go through the table's click guard, so the loader is told of the row here,
  // as a click would tell it.
  _palLoader->shouldSelectRow(row);
  _colorSchemePanel->make_key_and_order_front();
}

void CandidatePaletteController::changeColor() {
  if (_view == nullptr) return;
  // The preview shows a colour only once the scheme holds it: a built-in scheme keeps its own.
  const std::string name = selected_scheme();
  // When neither well is active, nothing is written and the preview is not redrawn.
  if (_foregroundColor->is_active()) {
    const platform::gfx::Colour colour = _foregroundColor->colour();
    if (!_palLoader->setSchemeForegroundColor(colour, name)) return;
    _previewer->setForegroundColor(colour);
  } else if (_backgroundColor->is_active()) {
    const platform::gfx::Colour colour = _backgroundColor->colour();
    if (!_palLoader->setSchemeBackgroundColor(colour, name)) return;
    _previewer->setBackgroundColor(colour);
  } else {
    return;
  }
  redisplay();
}

void CandidatePaletteController::addScheme() {
  if (_view == nullptr) return;
  // Passing true commits a pending rename. If the loader refuses it, the table stays editing and
  // no scheme is added.
  _colorSchemeList->end_editing(true);
  if (_colorSchemeList->is_editing()) return;
  const std::string stem = text("NEW_SCHEME_NAME");
  std::optional<std::string> name;
  for (int i = 0; i < kNewNameTries && !name; ++i) {
    // The index is appended with no separator. For example, with stem0 and stem1 taken, the new
    // name is stem2.
    std::string candidate = stem + std::to_string(i);
    if (_palLoader->rowForTitle(candidate) < 0) name = std::move(candidate);
  }
  if (!name) {
    log_line("Error: Build scheme name failed!");
    return;
  }
  // A new scheme starts as opaque white text on opaque black.
  if (!_palLoader->addScheme(*name, {1, 1, 1, 1}, {0, 0, 0, 1})) return;
  rebuild_scheme_menu();
  reload_scheme_table();
  // The code takes the new scheme's row to be the last one.
  const int row = _palLoader->count() - 1;
  _colorSchemeList->scroll_row_to_visible(row);
  _colorSchemeList->select_row(row);
  _palLoader->shouldSelectRow(row);
  // The name cell opens for editing at once, and the loader is told which title is being edited.
  _colorSchemeList->edit_column(kNameColumn, row);
  _palLoader->beginEditTitle(*name);
}

void CandidatePaletteController::removeScheme() {
  if (_view == nullptr) return;
  // Passing false drops a pending rename rather than committing it before the row is removed.
  _colorSchemeList->end_editing(false);
  const int row = _colorSchemeList->selected_row();
  if (row < 0) return;
  if (!_palLoader->deleteSchemeWithRow(row)) return;
  reload_scheme_table();
  rebuild_scheme_menu();
  // The selection keeps the same index, or moves to the new last row. For example, removing row 4
  // of 5 selects row 3, and when no rows remain the index is −1.
  const int selected = std::min(row, _palLoader->count() - 1);
  _colorSchemeList->select_row(selected);
  // The row now selected is shown everywhere, as a click on it would.
  _palLoader->shouldSelectRow(selected);
}

// --- The scheme list's requests ---------------------------------------------------------------

void CandidatePaletteController::scheme_row_selected(const Scheme& scheme, bool user_row) {
  if (_view == nullptr) return;
  // Only a user row can be recoloured or removed, so a built-in row disables both wells and the
  // remove button.
  _foregroundColor->set_enabled(user_row);
  _backgroundColor->set_enabled(user_row);
  _removeSchemeButton->set_enabled(user_row);
  // A scheme without a name gives "", which selects nothing in the menu.
  const std::string name = PalLoader::name_of(scheme).value_or("");
  select_scheme_named(name);
  if (auto colour = _palLoader->schemeForegroundColorWithTitle(name)) {
    _foregroundColor->set_colour(*colour);
  }
  if (auto colour = _palLoader->schemeBackgroundColorWithTitle(name)) {
    _backgroundColor->set_colour(*colour);
  }
  // This redraws the preview from the menu's choice, which the line above has just set.
  schemeSelected();
}

void CandidatePaletteController::schemes_renamed() {
  // The menu follows at once, keeping the renamed scheme chosen when it was.
  const std::string chosen = selected_scheme();
  rebuild_scheme_menu();
  reload_scheme_table();
  const Scheme* row = _palLoader->getSchemeByRow(_colorSchemeList->selected_row());
  // By now rebuild_scheme_menu has fallen back to the default when the chosen title vanished. If
  // that title is no longer in the loader, the menu is pointed at the table's selected row under
  // its new name.
  if (row != nullptr && !chosen.empty() && _palLoader->rowForTitle(chosen) < 0) {
    select_scheme_named(PalLoader::name_of(*row).value_or(""));
  }
}

void CandidatePaletteController::duplicate_scheme_name(const std::string& name) {
  log_line("A scheme named " + name + " exists already.");
  show_error(text("DUPL_SCHEME_NAME"));
}

void CandidatePaletteController::rename_refused(int row, const std::string& typed) {
  // This reopens the name cell showing what was typed, all selected, so it can be corrected. If
  // the cell cannot be edited, nothing happens.
  if (_colorSchemeList == nullptr || !_colorSchemeList->edit_column(kNameColumn, row)) return;
  if (platform::ui::TextEditor* editor = _colorSchemeList->cell_editor()) {
    editor->set_text(typed);
    editor->select_all();
  }
}

bool CandidatePaletteController::window_should_close(platform::ui::Window& window) {
  if (&window == _colorSchemePanel.get()) return _palLoader->isEditing();
  return true;
}

void CandidatePaletteController::reload_scheme_table() {
  if (_colorSchemeList == nullptr) return;
  _colorSchemeList->reload_data();
  _colorSchemeList->set_needs_display();
}

void CandidatePaletteController::show_error(const std::string& message) {
  show_alert(text("ERROR_TITLE"), message);
}

void CandidatePaletteController::show_alert(const std::string& message,
                                            const std::string& informative) {
  platform::RunLoop* loop = panekit::host_run_loop();
  // Without a parent window, its registry and the host run loop, no alert is shown and the message
  // goes only where the caller logged it.
  if (_parentWindow == nullptr || _parentWindow->registry() == nullptr || loop == nullptr) return;
  // Kept until the next one, so the program's control port can still describe it.
  _errorAlert.reset();
  // The alert is registered in the parent window's registry under its program, with the name
  // "PaletteError".
  _errorAlert = std::make_unique<platform::ui::Alert>(*_parentWindow->registry(), *loop,
                                                      _parentWindow->program(), "PaletteError");
  _errorAlert->set_message_text(message);
  _errorAlert->set_informative_text(informative);
  _errorAlert->add_button("BUTTON_OK", text("BUTTON_OK"));
  _errorAlert->run_modal();
}

}  // namespace palettepane
