// Moving a table's rows: the scroll wheel, the scroll bar and its knob, and the keys that move
// the selection or a page.
#include <algorithm>
#include <cmath>

#include "platform/ui/table_view.h"

namespace platform::ui {

bool TableView::has_scroll_bar() const { return top_of(rows_) > rows_height(); }

double TableView::scroll_bar_width() const { return has_scroll_bar() ? kScrollBarWidth : 0; }

double TableView::rows_width() const { return std::max(0.0, frame().width - scroll_bar_width()); }

int TableView::last_first_row() const {
  int lowest_first = rows_;
  while (lowest_first > 0 && top_of(rows_) - top_of(lowest_first - 1) <= rows_height()) {
    --lowest_first;
  }
  // Not even the last row fits whole: it is shown from its top.
  if (lowest_first == rows_) lowest_first = std::max(0, rows_ - 1);
  return lowest_first;
}

void TableView::clamp_scroll() { first_visible_ = std::clamp(first_visible_, 0, last_first_row()); }

void TableView::set_first_visible(int row) {
  first_visible_ = row;
  clamp_scroll();
  set_needs_display();
}

void TableView::scroll_row_to_visible(int row) {
  if (row < 0 || row >= rows_) return;
  if (row < first_visible_) first_visible_ = row;
  // Down to the first row from which `row` still fits whole (at worst, `row` itself).
  while (first_visible_ < row && row >= last_visible_row()) ++first_visible_;
  set_first_visible(first_visible_);
}

bool TableView::scroll_wheel(Point, double delta_y) {
  if (!std::isfinite(delta_y) || delta_y == 0) return true;
  // Whole rows, as many as the distance covers (a row counts once more than half of it is),
  // at least one. Positive shows what is above: earlier rows.
  const int step = delta_y > 0 ? -1 : 1;
  double left = std::fabs(delta_y);
  int moved = 0;
  for (int row = first_visible_ + (step < 0 ? -1 : 0); row >= 0 && row < rows_; row += step) {
    const double height = height_of_row(row);
    if (moved > 0 && left < height / 2) break;
    left -= height;
    ++moved;
  }
  set_first_visible(first_visible_ + step * moved);
  return true;
}

ScrollBar TableView::scroll_bar() const {
  const int last_first = last_first_row();
  const double position = last_first > 0 ? top_of(first_visible_) / top_of(last_first) : 0;
  return ScrollBar{Rect{rows_width(), 0, scroll_bar_width(), rows_height()},
                   top_of(rows_), position};
}

int TableView::first_row_at_position(double position) const {
  const int last_first = last_first_row();
  const double wanted = position * top_of(last_first);
  int nearest = 0;
  for (int row = 1; row <= last_first; ++row) {
    if (std::fabs(top_of(row) - wanted) < std::fabs(top_of(nearest) - wanted)) nearest = row;
  }
  return nearest;
}

int TableView::first_row_a_page_up() const {
  // The rows just above the first shown that fit together, so the old first row is the next
  // one down.
  int first = first_visible_;
  while (first > 0 && top_of(first_visible_) - top_of(first - 1) <= rows_height()) --first;
  return first == first_visible_ ? std::max(0, first - 1) : first;
}

int TableView::first_row_a_page_down() const {
  // The first row not shown whole comes to the top.
  return std::max(last_visible_row(), first_visible_ + 1);
}

void TableView::scroll_bar_mouse_down(Point point) {
  const ScrollBar bar = scroll_bar();
  const Rect knob = bar.knob();
  if (point.y >= knob.y && point.y < knob.y + knob.height) {
    knob_grab_ = knob.y + knob.height - point.y;
  } else if (point.y >= knob.y + knob.height) {
    set_first_visible(first_row_a_page_up());
  } else {
    set_first_visible(first_row_a_page_down());
  }
}

void TableView::drag_knob(Point point) {
  const ScrollBar bar = scroll_bar();
  set_first_visible(first_row_at_position(bar.position_for_knob_top(point.y + *knob_grab_)));
}

void TableView::mouse_up(const MouseEvent&) { knob_grab_.reset(); }

void TableView::select_row_as_clicked(int row) {
  scroll_row_to_visible(row);
  const std::optional<Rect> at = frame_of_row(row);
  if (!at) return;
  MouseEvent click;
  click.location = Point{at->x + at->width / 2, at->y + at->height / 2};
  // Last: what a subclass does with the click may remove the table. A row's click does
  // nothing at its up.
  mouse_down(click);
}

bool TableView::navigation_key(const KeyEvent& event) {
  if ((event.modifier_flags & (kCommandKeyMask | kControlKeyMask | kAlternateKeyMask)) != 0) {
    return false;
  }
  switch (event.key_code) {
    case imk::kKeyUp:
    case imk::kKeyDown: {
      if (rows_ == 0) return true;
      const bool down = event.key_code == imk::kKeyDown;
      int row = selected_ < 0 ? (down ? 0 : rows_ - 1) : selected_ + (down ? 1 : -1);
      row = std::clamp(row, 0, rows_ - 1);
      if (row == selected_) {
        scroll_row_to_visible(row);
      } else {
        select_row_as_clicked(row);
      }
      return true;
    }
    case imk::kKeyPageUp: set_first_visible(first_row_a_page_up()); return true;
    case imk::kKeyPageDown: set_first_visible(first_row_a_page_down()); return true;
    case imk::kKeyHome: set_first_visible(0); return true;
    case imk::kKeyEnd: set_first_visible(rows_); return true;
    default: return false;
  }
}

}  // namespace platform::ui
