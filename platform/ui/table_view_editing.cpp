// Editing a table's text cells in place.
#include "platform/ui/control_drawing.h"
#include "platform/ui/controls.h"
#include "platform/ui/table_view.h"

namespace platform::ui {

// Starts an edit only for a known text column and a row from 0 to rows_-1, otherwise returns
// false. It commits any edit in progress, then selects and reveals the row. It loads the source's
// value into an editor with all text selected, using an empty string when there is no source or no
// value. Finally it takes first responder so that keys reach key_down.
bool TableView::edit_column(std::string_view column, int row) {
  const auto found = std::find_if(columns_.begin(), columns_.end(), [&](const TableColumn& each) {
    return each.identifier == column;
  });
  if (found == columns_.end() || found->cell != TableCellKind::Text || row < 0 || row >= rows_) {
    return false;
  }
  // Copied before end_editing, whose call into the source may change the table, so that later
  // steps read nothing through `found`.
  const std::string identifier = found->identifier;
  end_editing(true);
  // Storing the old editing may have changed the rows.
  if (row >= rows_) return false;
  select_row(row);
  scroll_row_to_visible(row);
  std::string text;
  if (source_) text = source_->object_value(*this, identifier, row).value_or("");
  editing_.emplace(CellEditing{identifier, row, TextEditor(std::move(text), false)});
  editing_->editor.select_all();
  set_needs_display();
  if (Window* window = this->window(); window && !is_first_responder()) {
    window->make_first_responder(this);
  }
  return editing_.has_value();
}

std::string TableView::edited_column() const { return editing_ ? editing_->column : std::string(); }
int TableView::edited_row() const { return editing_ ? editing_->row : -1; }

void TableView::end_editing(bool keep) {
  if (!editing_) return;
  // The edit is moved out and cleared before the source is told, so a source calling back into the
  // table sees no edit in progress and a nested end_editing returns at once.
  CellEditing ended = std::move(*editing_);
  editing_.reset();
  set_needs_display();
  if (!source_) return;
  if (keep) {
    source_->set_object_value(*this, ended.column, ended.row, ended.editor.text());
  } else {
    source_->editing_cancelled(*this, ended.column, ended.row);
  }
}

// Needs an edit in progress, since editing_ is dereferenced. The x inside the cell, less the inset
// and plus the text's horizontal scroll, picks the character. With no cell frame, x is 0.
std::size_t TableView::editing_position_at(Point point) const {
  const std::optional<Rect> cell = frame_of_cell(editing_->column, editing_->row);
  const double x = cell ? point.x - cell->x - kCellInset + editing_scroll() : 0;
  return look::character_at(editing_->editor.text(), system_font(), x);
}

bool TableView::accepts_first_responder() const { return true; }

// Losing focus commits the edit rather than cancelling it.
bool TableView::resign_first_responder() {
  end_editing(true);
  return true;
}

// Recomputes the scroll that keeps the caret inside the cell width less both insets, and stores it
// in the edit's scroll_x even though this method is const.
double TableView::editing_scroll() const {
  const std::optional<Rect> cell = frame_of_cell(editing_->column, editing_->row);
  const double room = cell ? cell->width - 2 * kCellInset : 0;
  editing_->scroll_x = look::caret_scroll(editing_->editor, system_font(), room, editing_->scroll_x);
  return editing_->scroll_x;
}

// A key the editor does not take returns false. A key that ends the edit commits it unless the
// ending is Cancel. Any other taken key only redraws.
bool TableView::key_down(const KeyEvent& event) {
  if (!editing_) return navigation_key(event);
  const EditOutcome outcome = editing_->editor.handle_key(event);
  if (outcome == EditOutcome::NotTaken) return false;
  if (const std::optional<TextMovement> ending = ending_of(outcome)) {
    end_editing(*ending != TextMovement::Cancel);
  } else {
    set_needs_display();
  }
  return true;
}

}  // namespace platform::ui
