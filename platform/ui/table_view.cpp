/*
 * Lays out a table's rows and columns, asks a data source for cell texts, pictures and colours and
 * a delegate for row heights, colours and views over cells, and draws, hit tests and describes the
 * rows shown. measure_rows sums the row heights into row_tops_, and every frame, hit test and
 * visible range comes from those sums plus first_visible_, so it must run whenever the row count
 * or heights change, before clamp_scroll. Row frames use a y that grows upward: the first shown
 * row sits at the top of the rows' area, just under the header. Drawing first runs
 * place_row_views, which places the delegate's views and records its colours; cell_colour and
 * describe_into then read those colours as of the last drawing.
 */
#include "platform/ui/table_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/gfx/image.h"
#include "platform/ui/control_drawing.h"
#include "platform/ui/controls.h"

namespace platform::ui {
namespace {

// Where a picture goes in a cell: at its own size when it fits, else scaled down keeping its
// proportions; centred either way, on whole points.
Rect picture_box(const gfx::Surface& picture, const Rect& cell) {
  const double width = picture.width();
  const double height = picture.height();
  // Never above 1, so pictures only shrink: a 200x100 picture in a 50x40 cell gets min(1, 0.25,
  // 0.4) = 0.25 and becomes 50x25, placed at cell.x + 0 and cell.y + floor(15 / 2) = cell.y + 7.
  const double scale = std::min({1.0, cell.width / width, cell.height / height});
  // At least one point each way, so a very thin picture still gets drawn.
  const double w = std::max(1.0, std::floor(width * scale));
  const double h = std::max(1.0, std::floor(height * scale));
  return Rect{cell.x + std::floor((cell.width - w) / 2), cell.y + std::floor((cell.height - h) / 2),
              w, h};
}

// "#rrggbb", each component rounded to a byte.
std::string colour_name(const gfx::Colour& colour) {
  const auto byte = [](double component) {
    // Clamped before scaling: 0.5 gives 127.5, which lround takes to 128, written "80".
    return static_cast<unsigned>(std::lround(std::clamp(component, 0.0, 1.0) * 255));
  };
  // A '#', six hex digits and the terminating null.
  char name[8];
  std::snprintf(name, sizeof name, "#%02x%02x%02x", byte(colour.red), byte(colour.green),
                byte(colour.blue));
  return name;
}

}  // namespace

std::optional<CellImage> load_cell_image(const std::filesystem::path& path, std::string* error) {
  std::optional<gfx::Surface> picture = gfx::load_image(path, error);
  if (!picture) return std::nullopt;
  // Only the file's name, not its directory, becomes the name the state shows; the picture moves
  // into a shared pointer so cells can share it.
  return CellImage{path.filename().string(),
                   std::make_shared<const gfx::Surface>(std::move(*picture))};
}

std::optional<CellImage> TableDataSource::image_value(const TableView&, std::string_view, int) {
  return std::nullopt;
}

bool TableDataSource::should_edit(TableView&, std::string_view, int) { return false; }
void TableDataSource::set_object_value(TableView&, std::string_view, int, const std::string&) {}
void TableDataSource::editing_cancelled(TableView&, std::string_view, int) {}
std::optional<gfx::Colour> TableDataSource::text_colour(const TableView&, std::string_view, int) {
  return std::nullopt;
}

void TableDelegate::will_display_cell(TableView&, TableCell&, std::string_view, int) {}
// Gives the table's own height, so measure_rows finds no varying heights by default.
double TableDelegate::height_of_row(const TableView& table, int) { return table.row_height(); }

TableView::TableView(Rect frame) : View(frame) {}

void TableView::add_column(TableColumn column) {
  // Widths that are not finite or are negative become 0; draw skips cells of zero width.
  if (!std::isfinite(column.width) || column.width < 0) column.width = 0;
  columns_.push_back(std::move(column));
  // A first title brings the header, which takes room from the rows.
  clamp_scroll();
  set_needs_display();
}

// Only the first column with this identifier changes.
bool TableView::set_column_cell(std::string_view identifier, TableCellKind cell) {
  for (TableColumn& column : columns_) {
    if (column.identifier != identifier) continue;
    column.cell = cell;
    set_needs_display();
    return true;
  }
  return false;
}

void TableView::set_data_source(TableDataSource* source) {
  source_ = source;
  // Reloads at once, so the new source's row count counts straight away.
  reload_data();
}

void TableView::set_delegate(TableDelegate* delegate) {
  delegate_ = delegate;
  note_heights_changed();
}

void TableView::reload_data() {
  // A negative count from the source counts as no rows.
  rows_ = source_ ? std::max(0, source_->number_of_rows(*this)) : 0;
  measure_rows();
  // The row being edited is gone: its editing has nothing left to store into.
  if (editing_ && editing_->row >= rows_) end_editing(false);
  // Keeps the selection in range: 7 with 5 rows becomes 4, and any selection with no rows becomes
  // -1, none.
  if (selected_ >= rows_) selected_ = rows_ - 1;
  // Runs after measure_rows, since the scroll limits come from the new row_tops_.
  clamp_scroll();
  set_needs_display();
}

bool TableView::set_row_height(double height) {
  // A bad height leaves the table as it was.
  if (!std::isfinite(height) || height < 1) return false;
  row_height_ = height;
  note_heights_changed();
  return true;
}

double TableView::height_of_row(int row) const {
  if (row < 0 || row >= rows_) return 0;
  // With heights 18 and 30 for rows 0 and 1, row 1 gives top_of(2) - top_of(1) = 48 - 18 = 30.
  return top_of(row + 1) - top_of(row);
}

void TableView::note_heights_changed() {
  measure_rows();
  clamp_scroll();
  set_needs_display();
}

void TableView::measure_rows() {
  // Starts again from a single 0, so top_of(0) stays valid even with no rows.
  row_tops_.assign(1, 0);
  row_tops_.reserve(static_cast<std::size_t>(rows_) + 1);
  heights_vary_ = false;
  for (int row = 0; row < rows_; ++row) {
    double height = delegate_ ? delegate_->height_of_row(*this, row) : row_height_;
    if (!std::isfinite(height) || height < 1) height = row_height_;
    // True only when some row's height differs from row_height_; describe_into then lists
    // "row_heights".
    heights_vary_ = heights_vary_ || height != row_height_;
    row_tops_.push_back(row_tops_.back() + height);
  }
}

std::optional<Rect> TableView::frame_of_row(int row) const {
  if (row < first_visible_ || row >= last_visible_row()) return std::nullopt;
  // With 18-point rows, a rows' area 100 high and row 2 shown first, row 3 gets y = 100 - (72 -
  // 36) = 64 and spans 64..82, under row 2 at 82..100.
  const double y = rows_height() - (top_of(row + 1) - top_of(first_visible_));
  return Rect{0, y, rows_width(), height_of_row(row)};
}

std::optional<Rect> TableView::frame_of_cell(std::string_view column, int row) const {
  const std::optional<Rect> row_frame = frame_of_row(row);
  if (!row_frame) return std::nullopt;
  const std::vector<double> widths = column_widths();
  double x = 0;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].identifier == column) {
      return Rect{x, row_frame->y, widths[i], row_frame->height};
    }
    x += widths[i];
  }
  return std::nullopt;
}

bool TableView::is_row_highlighted(int row) const { return row == selected_; }

void TableView::select_row(int row) {
  // -1 clears the selection; any other row out of range is ignored.
  if (row < -1 || row >= rows_) return;
  selected_ = row;
  set_needs_display();
}

std::optional<int> TableView::row_at_point(Point point) const {
  // The header above the rows is no row.
  // Nor is the scroll bar beside them.
  if (!contains(Rect{0, 0, rows_width(), rows_height()}, point)) return std::nullopt;
  // Measured down from the first row shown.
  const double below_top = rows_height() - point.y + top_of(first_visible_);
  const int last = last_visible_row();
  for (int row = first_visible_; row < last; ++row) {
    // The first shown row whose bottom is further down than the point is the one hit.
    if (below_top < top_of(row + 1)) return row;
  }
  return std::nullopt;
}

std::optional<std::string> TableView::column_at_point(Point point) const {
  // Takes the whole height, header included, so a click on a title still finds its column.
  if (!contains(Rect{0, 0, rows_width(), frame().height}, point)) return std::nullopt;
  const std::vector<double> widths = column_widths();
  double x = 0;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (point.x >= x && point.x < x + widths[i]) return columns_[i].identifier;
    x += widths[i];
  }
  return std::nullopt;
}

void TableView::place_row_views() {
  std::set<const View*> placed;
  // Rebuilt on each drawing, so a colour the delegate no longer sets goes away.
  delegate_colours_.clear();
  if (delegate_ != nullptr) {
    // The names are copied: a delegate changing the columns must not pull them from under us.
    std::vector<std::string> identifiers;
    for (const TableColumn& column : columns_) identifiers.push_back(column.identifier);
    for (int row = first_visible_; row < last_visible_row(); ++row) {
      for (const std::string& identifier : identifiers) {
        TableCell cell;
        delegate_->will_display_cell(*this, cell, identifier, row);
        if (cell.text_colour) delegate_colours_[{row, identifier}] = *cell.text_colour;
        if (cell.view == nullptr || cell.view->superview() != this) continue;
        // Nullopt when the delegate has removed the column, and then the view is not placed.
        if (const std::optional<Rect> at = frame_of_cell(identifier, row)) {
          cell.view->set_frame(*at);
          cell.view->set_hidden(false);
          placed.insert(cell.view);
        }
      }
    }
  }
  // Only views still in the table are touched: one removed since is gone.
  for (const auto& sub : subviews()) {
    if (row_views_.count(sub.get()) != 0 && placed.count(sub.get()) == 0) sub->set_hidden(true);
  }
  // Hidden ones stay known, so a row scrolled back shows its view again.
  for (const auto& sub : subviews()) {
    if (row_views_.count(sub.get()) != 0) placed.insert(sub.get());
  }
  row_views_ = std::move(placed);
}

void TableView::draw(gfx::Canvas& canvas) const {
  // Drawing is where rows are shown, so it is where their views are placed; the subviews
  // are drawn after this, at their new frames.
  const_cast<TableView*>(this)->place_row_views();
  // Every row drawn below lies within first_visible_..last_visible_row(), so frame_of_row returns
  // a frame for each.
  canvas.fill(bounds(), look::kWhite);
  draw_header(canvas);
  // Without a data source only the background and header are drawn.
  if (!source_) return;
  const gfx::Font font = system_font();
  const std::vector<double> widths = column_widths();
  for (int row = first_visible_; row < last_visible_row(); ++row) {
    const Rect row_frame = *frame_of_row(row);
    const bool selected = is_row_highlighted(row);
    if (selected) canvas.fill(row_frame, look::kSelection);
    double x = 0;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const TableColumn& column = columns_[i];
      const Rect cell{x, row_frame.y, widths[i], row_frame.height};
      x += widths[i];
      // x has already moved past the column, so the following columns stay in place.
      if (cell.width <= 0) continue;
      canvas.save();
      // The clip keeps long text or a large picture inside its cell until restore.
      canvas.clip(cell);
      if (column.cell == TableCellKind::Image) {
        const auto image = source_->image_value(*this, column.identifier, row);
        if (image && image->picture) {
          canvas.draw(*image->picture, picture_box(*image->picture, cell));
        }
      } else if (editing_ && editing_->row == row && editing_->column == column.identifier) {
        look::text_field_frame(canvas, cell);
        look::editing_line_in_box(canvas, editing_->editor, font, cell, look::kText, kCellInset,
                                  editing_scroll());
      } else if (const auto text = source_->object_value(*this, column.identifier, row)) {
        // The delegate's colour, then the source's, then the table's own for the selection state.
        const gfx::Colour colour = cell_colour(column.identifier, row)
                                       .value_or(selected ? look::kSelectedText : look::kText);
        draw_text_box(canvas, cell_text_box(*text, cell), colour);
      }
      canvas.restore();
    }
  }
  if (has_scroll_bar()) scroll_bar().draw(canvas);
}

bool TableView::mouse_down(const MouseEvent& event) {
  // Each new press drops any knob grab; scroll_bar_mouse_down may start a new one.
  knob_grab_.reset();
  // To the right of the columns and within the rows' height, below the header.
  if (has_scroll_bar() && event.location.x >= rows_width() && event.location.y < rows_height()) {
    // The bar moves the rows and leaves any editing as it is.
    scroll_bar_mouse_down(event.location);
    return true;
  }
  const auto row = row_at_point(event.location);
  const auto column = column_at_point(event.location);
  // A press in the cell being edited only moves its caret.
  if (editing_ && row == editing_->row && column == editing_->column) {
    editing_->editor.set_caret(editing_position_at(event.location));
    set_needs_display();
    return true;
  }
  // A click elsewhere ends the editing, as leaving the cell would.
  end_editing(true);
  // A press on the header or outside any row is still taken, selecting nothing.
  if (!row) return true;
  select_row(*row);
  // Editing needs a second click on a column, a data source, and its consent.
  if (event.click_count >= 2 && source_ && column && source_->should_edit(*this, *column, *row)) {
    edit_column(*column, *row);
  }
  return true;
}

void TableView::mouse_dragged(const MouseEvent& event) {
  // A grabbed knob takes the drag, even while a cell is edited.
  if (knob_grab_) {
    drag_knob(event.location);
    return;
  }
  if (!editing_) return;
  editing_->editor.extend_selection(editing_position_at(event.location));
  set_needs_display();
}

const char* TableView::kind() const { return "table"; }

void TableView::describe_into(plist::Dictionary& shows) const {
  describe_columns(shows);
  if (has_scroll_bar()) shows.set("scroll_bar", true);
  shows.set("rows", rows_);
  shows.set("row_height", row_height_);
  shows.set("first_visible", first_visible_);
  shows.set("selected", selected_);
  plist::Array visible;
  // Without a data source no rows are listed, so source_ is never used as null below.
  const int last = source_ ? last_visible_row() : first_visible_;
  for (int row = first_visible_; row < last; ++row) {
    plist::Array cells;
    for (const TableColumn& column : columns_) {
      if (column.cell == TableCellKind::Image) {
        const auto image = source_->image_value(*this, column.identifier, row);
        // An image cell with no picture shows as "".
        cells.push_back(image ? image->name : std::string());
      } else {
        cells.push_back(source_->object_value(*this, column.identifier, row).value_or(""));
      }
    }
    visible.push_back(std::move(cells));
  }
  shows.set("visible_rows", std::move(visible));
  if (heights_vary_) {
    plist::Array heights;
    for (int row = first_visible_; row < last; ++row) heights.push_back(height_of_row(row));
    shows.set("row_heights", std::move(heights));
  }

  plist::Array colours;
  bool coloured = false;
  for (int row = first_visible_; row < last; ++row) {
    plist::Array cells;
    for (const TableColumn& column : columns_) {
      const std::optional<gfx::Colour> colour =
          column.cell == TableCellKind::Text ? cell_colour(column.identifier, row) : std::nullopt;
      coloured = coloured || colour.has_value();
      cells.push_back(colour ? colour_name(*colour) : std::string());
    }
    colours.push_back(std::move(cells));
  }
  // Written only when some shown cell has its own colour.
  if (coloured) shows.set("text_colours", std::move(colours));

  if (editing_) {
    plist::Dictionary editing;
    editing.set("column", editing_->column);
    editing.set("row", editing_->row);
    editing.set("text", editing_->editor.text());
    editing.set("caret", static_cast<std::int64_t>(editing_->editor.caret()));
    plist::Dictionary selection;
    selection.set("location", static_cast<std::int64_t>(editing_->editor.selection_start()));
    selection.set("length", static_cast<std::int64_t>(editing_->editor.selection_length()));
    editing.set("selection", std::move(selection));
    // Written only while the text is scrolled sideways.
    if (const double scroll = editing_scroll(); scroll > 0) editing.set("scroll_x", scroll);
    shows.set("editing", std::move(editing));
  }
}

void TableView::frame_size_did_change() { clamp_scroll(); }

std::optional<gfx::Colour> TableView::cell_colour(std::string_view column, int row) const {
  // The column becomes a string to match the map's key.
  const auto set = delegate_colours_.find(std::pair<int, std::string>{row, std::string(column)});
  if (set != delegate_colours_.end()) return set->second;
  // A colour the delegate set wins over the data source's.
  return source_ ? source_->text_colour(*this, column, row) : std::nullopt;
}

int TableView::last_visible_from(int first) const {
  int last = first;
  while (last < rows_ && top_of(last + 1) - top_of(first) <= rows_height()) ++last;
  return last;
}

int TableView::last_visible_row() const { return last_visible_from(first_visible_); }

}  // namespace platform::ui
