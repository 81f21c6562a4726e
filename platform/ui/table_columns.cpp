// A table's columns across its width, and the header row that titles them.
#include <algorithm>
#include <cmath>

#include "platform/ui/control_drawing.h"
#include "platform/ui/controls.h"
#include "platform/ui/table_view.h"

namespace platform::ui {

std::vector<double> TableView::column_widths() const {
  std::vector<double> widths;
  if (columns_.empty()) return widths;
  // The scroll bar, when it shows, stands beside the columns.
  const double room = rows_width();
  double wanted = 0;
  for (const TableColumn& column : columns_) wanted += column.width;
  // Narrowed alike when they are too wide together, on whole points; the last column then
  // takes whatever the others leave.
  const bool narrowed = wanted > room;
  double used = 0;
  for (std::size_t i = 0; i + 1 < columns_.size(); ++i) {
    const double own = columns_[i].width;
    const double width = narrowed ? std::floor(own * room / wanted) : own;
    widths.push_back(width);
    used += width;
  }
  widths.push_back(std::max(0.0, room - used));
  return widths;
}

bool TableView::has_header() const {
  return std::any_of(columns_.begin(), columns_.end(),
                     [](const TableColumn& column) { return !column.title.empty(); });
}

double TableView::header_height() const {
  return has_header() ? std::min(kHeaderHeight, frame().height) : 0;
}

double TableView::rows_height() const { return std::max(0.0, frame().height - header_height()); }

std::optional<Rect> TableView::frame_of_header(std::string_view column) const {
  if (!has_header()) return std::nullopt;
  const std::vector<double> widths = column_widths();
  double x = 0;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].identifier == column) {
      return Rect{x, rows_height(), widths[i], header_height()};
    }
    x += widths[i];
  }
  return std::nullopt;
}

namespace {

gfx::Font header_font() { return system_font(kSmallSystemFontSize); }

}  // namespace

double TableView::cell_fitting_width(const std::string& text) {
  const TextBox box = look::single_line_box(text, system_font(), Rect{}, look::Align::Left);
  return std::ceil(measure(box).width) + 2 * kCellInset;
}

TextBox TableView::cell_text_box(std::string text, const Rect& cell) const {
  // A text longer than its column (a name or remark of any length) loses its middle to an
  // ellipsis, so its start and end stay readable.
  TextBox box =
      look::single_line_box(std::move(text), system_font(), cell, look::Align::Left, kCellInset);
  box.wrap = TextWrap::TruncateMiddle;
  return box;
}

void TableView::draw_header(gfx::Canvas& canvas) const {
  if (!has_header()) return;
  const Rect strip{0, rows_height(), frame().width, header_height()};
  canvas.fill(strip, look::kBezel);
  // A line under the titles, and one between each column and the next.
  canvas.line(gfx::Point{0, strip.y + 0.5}, gfx::Point{strip.width, strip.y + 0.5}, look::kBorder,
              1);
  const std::vector<double> widths = column_widths();
  double x = 0;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Rect title{x, strip.y, widths[i], strip.height};
    x += widths[i];
    if (title.width <= 0) continue;
    canvas.save();
    canvas.clip(title);
    draw_text_box(canvas,
                  look::single_line_box(columns_[i].title, header_font(), title,
                                        look::Align::Left, kCellInset),
                  look::kText);
    canvas.restore();
    if (i + 1 < columns_.size()) {
      const double at = std::floor(x) - 0.5;
      canvas.line(gfx::Point{at, strip.y + 3}, gfx::Point{at, strip.y + strip.height - 3},
                  look::kBorder, 1);
    }
  }
}

bool TableView::text_boxes(std::vector<TextBox>& boxes) const {
  const std::vector<double> widths = column_widths();
  if (has_header()) {
    double x = 0;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const Rect title{x, rows_height(), widths[i], header_height()};
      x += widths[i];
      boxes.push_back(look::single_line_box(columns_[i].title, header_font(), title,
                                            look::Align::Left, kCellInset));
    }
  }
  if (source_ == nullptr) return true;
  for (int row = first_visible_; row < last_visible_row(); ++row) {
    const Rect row_frame = *frame_of_row(row);
    double x = 0;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const TableColumn& column = columns_[i];
      const Rect cell{x, row_frame.y, widths[i], row_frame.height};
      x += widths[i];
      if (column.cell != TableCellKind::Text) continue;
      // The cell being edited shows the field editor, which follows its caret.
      if (editing_ && editing_->row == row && editing_->column == column.identifier) continue;
      if (std::optional<std::string> text = source_->object_value(*this, column.identifier, row)) {
        boxes.push_back(cell_text_box(std::move(*text), cell));
      }
    }
  }
  return true;
}

void TableView::describe_columns(plist::Dictionary& shows) const {
  const std::vector<double> widths = column_widths();
  plist::Array columns;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    plist::Dictionary column;
    column.set("identifier", columns_[i].identifier);
    column.set("title", columns_[i].title);
    column.set("width", widths[i]);
    columns.push_back(std::move(column));
  }
  shows.set("columns", std::move(columns));
  shows.set("header", has_header());

  // Which of the texts are cut, for whoever reads why the table is.
  std::vector<TextBox> boxes;
  text_boxes(boxes);
  plist::Array cut;
  for (const TextBox* box : clipped_boxes(boxes)) cut.push_back(box->text);
  if (!cut.empty()) shows.set("clipped_texts", std::move(cut));
}

}  // namespace platform::ui
