/*
 * Builds a fixed-size panel holding the key table and the Default, Cancel and Save buttons, and
 * runs it as a sheet on the parent window. The controller is made on the first modifyKeyMap and
 * becomes the table's data source; its edit-flag observer calls update_buttons. Save checks every
 * row first and sends the user back into the first bad cell, then writes the file and ends the
 * sheet, while Cancel only ends it. The destructor detaches the table from the controller before
 * the members are destroyed.
 */
#include "preferences/advancedpane/key_map_sheet.h"

#include "platform/ui/scroll_view.h"
#include "platform/ui/window_registry.h"
#include "preferences/advancedpane/pane_texts.h"
#include "preferences/advancedpane/sheet_views.h"
#include "preferences/panekit/redisplay.h"

namespace advpane {

using platform::ui::Rect;

namespace {

// Panel size in points; the table and buttons below are laid out from these.
constexpr double kWidth = 300;
constexpr double kHeight = 420;
// Return codes for end_sheet; the completion handler given to begin_sheet ignores them.
constexpr int kSavedReturn = 0;
constexpr int kCancelledReturn = 1;

}  // namespace

KeyMapSheet::KeyMapSheet(platform::RunLoop& loop, platform::ui::Window& parent)
    : loop_(loop),
      parent_(parent),
      panel_(parent.program(), kKeyPanelName, Rect{0, 0, kWidth, kHeight}) {
  // Without a registry the panel is still built, but it is never registered.
  if (parent.registry() != nullptr) parent.registry()->add(panel_);
  build_views();
}

KeyMapSheet::~KeyMapSheet() {
  alert_.reset();
  skippedAlert_.reset();
  // The table goes with the panel; it must not call the editor on its way.
  if (keyList_ != nullptr) keyList_->set_data_source(nullptr);
  if (panel_.is_sheet()) panel_.order_out();
}

void KeyMapSheet::build_views() {
  auto root = std::make_unique<platform::ui::View>(Rect{0, 0, kWidth, kHeight});
  // This is 260 by 340 at y 60, above the buttons, which run from y 16 to y 44.
  auto table = std::make_unique<platform::ui::TableView>(Rect{20, 60, kWidth - 40, kHeight - 80});
  table->set_identifier("keyList");
  table->add_column({kKeyColumn, text("COLUMN_KEY"), 60});
  // The value column is 300 - 100 = 200 wide, next to the 60-wide key column.
  table->add_column({kValueColumn, text("COLUMN_VALUE"), kWidth - 100});
  keyList_ = &root->add_subview(std::move(table));

  add_button(*root, Rect{20, 16, 80, 28}, "resetToDefault", text("BUTTON_DEFAULT"),
             [this] { resetToDefault(); });
  // Cancel spans x 120 to 196 and Save spans 204 to 280, which leaves a 20-point right margin like
  // the table's.
  cancelButton_ = add_button(*root, Rect{kWidth - 180, 16, 76, 28}, "cancelKeyMap",
                             text("BUTTON_CANCEL"), [this] { cancelKeyMap(); });
  saveButton_ = add_button(*root, Rect{kWidth - 96, 16, 76, 28}, "saveKeyMap", text("BUTTON_SAVE"),
                           [this] { saveKeyMap(); });
  panel_.set_content_view(std::move(root));
}

void KeyMapSheet::show_error(const std::string& message_key) {
  alert_.run_modal(parent_, loop_, "ERROR_TITLE", message_key);
}

void KeyMapSheet::update_buttons() {
  // With no controller yet, both buttons are enabled.
  const bool free = controller_ == nullptr || !controller_->editFlag();
  saveButton_->set_enabled(free);
  cancelButton_->set_enabled(free);
  panekit::redisplay_window_of(keyList_);
}

void KeyMapSheet::modifyKeyMap() {
  // An open sheet is left alone, so a repeated call cannot reload the rows over edits in progress.
  if (panel_.is_sheet()) return;
  if (!controller_) {
    controller_ = std::make_unique<KeyMapController>(
        [this](const std::string& message_key) { show_error(message_key); });
    controller_->set_edit_flag_observer([this] { update_buttons(); });
    keyList_->set_data_source(controller_.get());
  } else {
    controller_->loadPunctuationWithFile();
  }
  // Any cell edit still open is ended before the rows under it are replaced.
  keyList_->end_editing(false);
  keyList_->reload_data();
  // set_edit_flag notifies only on a change, so update_buttons is called directly as well, to
  // cover a flag that was already false.
  controller_->clearEditFlag();
  update_buttons();
  panel_.begin_sheet(parent_, loop_, [](int) {});
  // What the file held that the map does not show is told, not dropped in silence: saving
  // writes the map without those lines.
  if (!controller_->skipped_lines().empty()) {
    skippedAlert_.run_modal(parent_, loop_, "INFO_TITLE", "PUNCT_LINES_SKIPPED",
                     skipped_lines_text(controller_->skipped_lines()));
  }
}

void KeyMapSheet::resetToDefault() {
  if (!controller_) return;
  keyList_->end_editing(false);
  controller_->resetToDefault();
  keyList_->reload_data();
  panekit::redisplay_window_of(keyList_);
}

void KeyMapSheet::cancelKeyMap() {
  // The flag is checked here too, not only through the disabled buttons.
  if (!controller_ || controller_->editFlag()) return;
  end(kCancelledReturn);
}

void KeyMapSheet::saveKeyMap() {
  if (!controller_ || controller_->editFlag()) return;
  const int invalid = controller_->first_invalid_row();
  if (invalid >= 0) {
    const KeyRow& row = controller_->keys()[invalid];
    show_error(value_error_key(check_value(row.key, row.value)));
    // The program opens the cell itself, so the flag is set here to hold the sheet until a value
    // is accepted.
    controller_->begin_value_edit();
    keyList_->edit_column(kValueColumn, invalid);
    return;
  }
  // A failed write keeps the sheet open with the edits, so nothing typed is lost.
  if (!controller_->savePunctuation()) return;
  end(kSavedReturn);
}

void KeyMapSheet::end(int return_code) {
  panel_.end_sheet(return_code);
  panel_.order_out();
}

}  // namespace advpane
