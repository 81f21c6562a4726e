#include "preferences/palettepane/scheme_table.h"

namespace palettepane {

bool SchemeTable::mouse_down(const platform::ui::MouseEvent& event) {
  const auto row = row_at_point(event.location);
  const bool in_edited_cell =
      is_editing() && row == edited_row() && column_at_point(event.location) == edited_column();
  if (in_edited_cell) return TableView::mouse_down(event);
  if (is_editing()) {
    end_editing(true);
    // The name was refused: the click goes nowhere until it is put right.
    if (is_editing()) return true;
  }
  if (row && guard_ && !guard_(*row)) return true;
  return TableView::mouse_down(event);
}

bool SchemeTable::resign_first_responder() {
  end_editing(true);
  return !is_editing();
}

}  // namespace palettepane
