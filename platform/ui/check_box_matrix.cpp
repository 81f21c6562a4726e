/*
 * Keeps a rows-by-columns grid of cells in one row-major vector and lays them out evenly in the
 * view's frame, cell (0, 0) at the top left of a y-up view. Setters reach a cell through
 * changed_cell, which marks the view for drawing. A click runs from mouse_down to mouse_up through
 * the cell_at hit test, then perform_click turns the cell and runs the action. In radio mode
 * set_on keeps exactly one cell on. draw, text_boxes and describe_into walk every cell through the
 * same cell_rect.
 */
#include "platform/ui/check_box_matrix.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/control_drawing.h"
#include "platform/ui/controls.h"
#include "platform/ui/rect_values.h"

namespace platform::ui {

CheckBoxMatrix::CheckBoxMatrix(Rect frame, int rows, int columns)
    : CheckBoxMatrix(frame, rows, columns, false) {}

CheckBoxMatrix::CheckBoxMatrix(Rect frame, int rows, int columns, bool radio)
    : View(frame), radio_(radio) {
  rows = std::max(rows, 0);
  columns = std::max(columns, 0);
  // The product is taken in long long so a large rows times columns cannot overflow int; too many
  // cells leaves an empty 0 by 0 matrix, not a partly sized one.
  if (static_cast<long long>(rows) * columns > kMaxCells) rows = columns = 0;
  rows_ = rows;
  columns_ = columns;
  cells_.resize(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_));
  // A radio matrix starts with its first cell on, so the one-on rule holds from the start.
  if (radio_ && !cells_.empty()) cells_.front().on = true;
}

void CheckBoxMatrix::set_spacing(double across, double down) {
  // Non-finite or negative spacing is ignored and the old values are kept.
  if (!std::isfinite(across) || !std::isfinite(down) || across < 0 || down < 0) return;
  spacing_across_ = across;
  spacing_down_ = down;
  set_needs_display();
}

const CheckBoxMatrix::Cell* CheckBoxMatrix::cell(int row, int column) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return nullptr;
  // Row-major: in a 3-column matrix cell (1, 2) is at index 1 * 3 + 2 = 5.
  return &cells_[static_cast<std::size_t>(row) * columns_ + column];
}

CheckBoxMatrix::Cell* CheckBoxMatrix::cell(int row, int column) {
  // The mutable overload reuses the const bounds check; casting const away is sound because *this
  // is not const here.
  return const_cast<Cell*>(std::as_const(*this).cell(row, column));
}

CheckBoxMatrix::Cell* CheckBoxMatrix::changed_cell(int row, int column) {
  Cell* found = cell(row, column);
  if (found) set_needs_display();
  return found;
}

const std::string& CheckBoxMatrix::title(int row, int column) const {
  // A static empty string lets an out-of-range lookup still return a reference.
  static const std::string none;
  const Cell* found = cell(row, column);
  return found ? found->title : none;
}

bool CheckBoxMatrix::set_title(int row, int column, std::string title) {
  Cell* found = changed_cell(row, column);
  if (found) found->title = std::move(title);
  return found != nullptr;
}

bool CheckBoxMatrix::is_on(int row, int column) const {
  const Cell* found = cell(row, column);
  return found && found->on;
}

bool CheckBoxMatrix::set_on(int row, int column, bool on) {
  Cell* found = changed_cell(row, column);
  if (!found) return false;
  if (radio_) {
    // Turning a cell off in radio mode changes nothing; it reports true only when the cell was
    // already off, so asking to turn off the cell that is on returns false.
    if (!on) return !found->on;
    // Every cell is cleared before the chosen one is set, so exactly one stays on.
    for (Cell& each : cells_) each.on = false;
  }
  found->on = on;
  return true;
}

void CheckBoxMatrix::turn(int row, int column) {
  if (radio_) {
    set_on(row, column, true);
  } else {
    set_on(row, column, !is_on(row, column));
  }
}

bool CheckBoxMatrix::is_cell_enabled(int row, int column) const {
  const Cell* found = cell(row, column);
  return found && found->enabled;
}

bool CheckBoxMatrix::set_cell_enabled(int row, int column, bool enabled) {
  Cell* found = changed_cell(row, column);
  if (found) found->enabled = enabled;
  return found != nullptr;
}

void CheckBoxMatrix::set_enabled(bool enabled) {
  enabled_ = enabled;
  // Disabling drops any press in progress, so a later mouse_up clicks nothing.
  if (!enabled) {
    pressed_.reset();
    highlighted_ = false;
  }
  set_needs_display();
}

std::optional<Rect> CheckBoxMatrix::cell_rect(int row, int column) const {
  if (!cell(row, column)) return std::nullopt;
  // Cells share what the spacing leaves: a frame 200 wide with 3 columns and spacing 10 gives (200
  // - 20) / 3 = 60 per cell, at x 0, 70 and 140.
  const double width = (frame().width - spacing_across_ * (columns_ - 1)) / columns_;
  const double height = (frame().height - spacing_down_ * (rows_ - 1)) / rows_;
  // Rows count down from the top of a y-up frame: height 100, 2 rows and spacing 10 give cells 45
  // tall, row 1's top at 100 - 55 = 45 and its bottom at 0. Negative sizes are clamped to 0.
  const double top = frame().height - row * (height + spacing_down_);
  return Rect{column * (width + spacing_across_), top - height, std::max(width, 0.0),
              std::max(height, 0.0)};
}

std::optional<std::pair<int, int>> CheckBoxMatrix::cell_at(Point point) const {
  if (rows_ == 0 || columns_ == 0) return std::nullopt;
  const double width = (frame().width - spacing_across_ * (columns_ - 1)) / columns_;
  const double height = (frame().height - spacing_down_ * (rows_ - 1)) / rows_;
  // The negated comparisons also reject NaN, so a frame too small for its spacing hits no cell.
  if (!(width > 0) || !(height > 0)) return std::nullopt;
  // Dividing by cell plus spacing picks the candidate; cell_rect rejects indices out of range (a
  // negative floor gives -1) and contains rejects points that fall in the spacing.
  const int column = static_cast<int>(std::floor(point.x / (width + spacing_across_)));
  const int row = static_cast<int>(std::floor((frame().height - point.y) / (height + spacing_down_)));
  const std::optional<Rect> rect = cell_rect(row, column);
  if (!rect || !contains(*rect, point)) return std::nullopt;
  return std::pair{row, column};
}

bool CheckBoxMatrix::clickable(int row, int column) const {
  const Cell* found = cell(row, column);
  return enabled_ && found && found->enabled;
}

bool CheckBoxMatrix::perform_click(int row, int column) {
  if (!clickable(row, column)) return false;
  turn(row, column);
  clicked_row_ = row;
  clicked_column_ = column;
  set_needs_display();
  if (action_) {
    // A copy: the action may remove the matrix.
    Action action = action_;
    action(*this, row, column);
  }
  return true;
}

bool CheckBoxMatrix::mouse_down(const MouseEvent& event) {
  // A new press clears the old one first, so a press outside any clickable cell leaves nothing
  // pressed and returns false.
  pressed_.reset();
  highlighted_ = false;
  const auto at = cell_at(event.location);
  if (!at || !clickable(at->first, at->second)) return false;
  pressed_ = at;
  highlighted_ = true;
  set_needs_display();
  return true;
}

void CheckBoxMatrix::mouse_dragged(const MouseEvent& event) {
  if (!pressed_) return;
  // The highlight follows whether the pointer is back over the pressed cell; drawing is requested
  // only when that changes.
  const bool inside = cell_at(event.location) == pressed_;
  if (inside == highlighted_) return;
  highlighted_ = inside;
  set_needs_display();
}

void CheckBoxMatrix::mouse_up(const MouseEvent& event) {
  // Copied and cleared before the click, so the matrix's state is settled before the action may
  // remove it.
  const std::optional<std::pair<int, int>> pressed = pressed_;
  pressed_.reset();
  highlighted_ = false;
  set_needs_display();
  // Last: the action may remove the matrix.
  if (pressed && cell_at(event.location) == pressed) perform_click(pressed->first, pressed->second);
}

void CheckBoxMatrix::draw(gfx::Canvas& canvas) const {
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      // The loop indices are always in range, so cell and cell_rect always return a value here.
      const Cell& each = *cell(row, column);
      // Only the pressed cell draws pressed, and only while the pointer stays over it.
      const bool pressed = highlighted_ && pressed_ == std::pair{row, column};
      const auto draw_cell = radio_ ? look::radio_button : look::check_box;
      draw_cell(canvas, *cell_rect(row, column), each.title, each.on, enabled_ && each.enabled,
                pressed);
    }
  }
}

bool CheckBoxMatrix::text_boxes(std::vector<TextBox>& boxes) const {
  // Where look::check_box and look::radio_button put the title.
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      // One box per cell is appended to what boxes already holds, in the same row-by-row order as
      // draw.
      boxes.push_back(look::single_line_box(cell(row, column)->title, system_font(),
                                            look::title_rect_after_box(*cell_rect(row, column)),
                                            look::Align::Left));
    }
  }
  return true;
}

const char* CheckBoxMatrix::kind() const { return "matrix"; }

void CheckBoxMatrix::describe_into(plist::Dictionary& shows) const {
  shows.set("rows", rows_);
  shows.set("columns", columns_);
  shows.set("enabled", enabled_);
  shows.set("clickedRow", clicked_row_);
  shows.set("clickedColumn", clicked_column_);
  // Cells are nested as an array of rows, each an array of cell dictionaries, top row first as
  // cell_rect lays them out.
  plist::Array rows;
  for (int row = 0; row < rows_; ++row) {
    plist::Array cells;
    for (int column = 0; column < columns_; ++column) {
      const Cell& each = *cell(row, column);
      plist::Dictionary described;
      described.set("title", each.title);
      described.set("on", each.on);
      described.set("enabled", each.enabled);
      described.set("frame", rect_dictionary(*cell_rect(row, column)));
      cells.push_back(std::move(described));
    }
    rows.push_back(std::move(cells));
  }
  shows.set("cells", std::move(rows));
}

}  // namespace platform::ui
