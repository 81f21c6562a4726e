/*
 * Checks a table whose delegate gives each row its own height: row frames and hit testing stack
 * those heights downward from under the header, scrolling moves by whole rows, text is centred in
 * its row and the selection fills it. TallRows serves as both data source and delegate for the
 * List fixture, and shown_heights reads back the heights of the rows now shown from the table's
 * described state. Heights are asked again only after note_heights_changed, and heights that are
 * zero, negative or NaN fall back to the table's row height.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control_drawing.h"
#include "platform/ui/table_view.h"
#include "platform/ui/tests/view_test_support.h"
#include "platform/ui/tests/window_test_support.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

// Rows "name<i>" whose heights the delegate gives: 18, 40, 18, 30, 18, 60, 18, 18. Their tops,
// measured down from the first row's: 0, 18, 58, 76, 106, 124, 184, 202 (220 at the end).
class TallRows : public TableDataSource, public TableDelegate {
 public:
  // The row count is this list's size too, so rows and heights stay in step.
  std::vector<double> heights{18, 40, 18, 30, 18, 60, 18, 18};

  int number_of_rows(const TableView&) override { return static_cast<int>(heights.size()); }
  std::optional<std::string> object_value(const TableView&, std::string_view, int row) override {
    return "name" + std::to_string(row);
  }
  double height_of_row(const TableView&, int row) override { return heights[row]; }
};

// A window "list" filled by a one-column table of TallRows, 100 points left for the rows below
// its header: rows 0..2 fit (76 points), row 1 spanning window y 42..82. The rows do not all
// fit, so the scroll bar takes kRowsWidth's right.
constexpr double kRowsWidth = 140 - kScrollBarWidth;
struct List {
  test_support::RenderDir render;
  WindowRegistry registry;
  // This leaves 100 points for rows under the header: rows 0..2 take 76, while adding row 3 would
  // need 106.
  Window window{"TestProgram", "list", Rect{0, 0, 140, 100 + TableView::kHeaderHeight}};
  TallRows rows;
  TableView* table = nullptr;

  List() {
    registry.add(window);
    window.set_content_view(std::make_unique<TableView>(Rect{}));
    table = static_cast<TableView*>(window.content_view());
    table->add_column({"name", "Name", 140});
    table->set_data_source(&rows);
    table->set_delegate(&rows);
  }
  std::vector<double> shown_heights() const {
    std::vector<double> out;
    const plist::Dictionary shown = test_support::described(*table);
    if (const plist::Array* heights = test_support::array_at(shown, "row_heights")) {
      // -1 marks an entry that is not a real; an absent key gives an empty list.
      for (const plist::Value& height : *heights) out.push_back(height.real_value().value_or(-1));
    }
    return out;
  }
};

TEST(TableRowHeightsTest, FramesAndHitTestingFollowEachRowsHeight) {
  List list;
  // Stacked down from y 100: row 0 spans 82..100, row 1 42..82 and row 2 24..42.
  EXPECT_EQ(list.table->frame_of_row(0), (Rect{0, 82, kRowsWidth, 18}));
  EXPECT_EQ(list.table->frame_of_row(1), (Rect{0, 42, kRowsWidth, 40}));
  EXPECT_EQ(list.table->frame_of_row(2), (Rect{0, 24, kRowsWidth, 18}));
  EXPECT_EQ(list.table->frame_of_row(3), std::nullopt) << "it would end 6 points below";
  EXPECT_EQ(list.table->frame_of_cell("name", 1), (Rect{0, 42, kRowsWidth, 40}));
  // Past the last row the height is 0.
  EXPECT_EQ(list.table->height_of_row(5), 60);
  EXPECT_EQ(list.table->height_of_row(8), 0);

  const struct {
    double y;
    std::optional<int> row;
  } cases[] = {{99, 0}, {82.5, 0}, {81, 1}, {43, 1}, {41, 2}, {24.5, 2}, {23, std::nullopt},
               {0, std::nullopt}};
  // At the edges, 82.5 is still row 0 and 24.5 is row 2; 23 lies in the 24 points left empty below
  // row 2.
  for (const auto& c : cases) EXPECT_EQ(list.table->row_at_point(Point{10, c.y}), c.row) << c.y;

  // y 45 falls in row 1's 42..82.
  ASSERT_EQ(list.registry.perform("down list 100 45"), "ok");
  ASSERT_EQ(list.registry.perform("up list 100 45"), "ok");
  EXPECT_EQ(list.table->selected_row(), 1);
  // Only the three rows shown are listed.
  EXPECT_EQ(list.shown_heights(), (std::vector<double>{18, 40, 18}));
}

TEST(TableRowHeightsTest, ScrollingMovesWholeRowsByTheirHeights) {
  struct Case {
    const char* what;
    int first_before;
    double wheel;  // 0: scroll_row_to_visible(show) instead
    int show;
    int first_after;
    std::vector<double> heights_shown;
  };
  // 40 points down from row 0 pass its 18 and 22 of row 1's 40, so row 2 comes first. Far down
  // stops at row 5 because rows 5..7 take 96 of the 100 points and row 4 would add 18. Showing row
  // 5 from row 0 starts at row 4, since rows 4..6 take 96 points but rows 3..5 would take 108.
  const Case cases[] = {
      {"row 5 shown: from row 4 it fits", 0, 0, 5, 4, {18, 60, 18}},
      {"40 points down: row 0, and row 1 once more than half of it", 0, -40, 0, 2, {18, 30, 18}},
      {"20 points up: row 1 alone", 2, 20, 0, 1, {40, 18, 30}},
      {"far down: held where the last rows fill the table", 0, -10000, 0, 5, {60, 18, 18}},
      {"far up", 5, 10000, 0, 0, {18, 40, 18}},
  };
  for (const Case& c : cases) {
    List list;
    // A point of wheel moves one row.
    for (int i = 0; i < c.first_before; ++i) list.table->scroll_wheel(Point{10, 10}, -1);
    ASSERT_EQ(list.table->first_visible_row(), c.first_before) << c.what;
    if (c.wheel != 0) {
      list.table->scroll_wheel(Point{10, 10}, c.wheel);
    } else {
      list.table->scroll_row_to_visible(c.show);
    }
    EXPECT_EQ(list.table->first_visible_row(), c.first_after) << c.what;
    EXPECT_EQ(list.shown_heights(), c.heights_shown) << c.what;
  }
}

TEST(TableRowHeightsTest, TextIsCentredInItsRowAndTheSelectionFillsIt) {
  List list;
  list.table->select_row(1);
  auto picture = list.window.render();
  ASSERT_TRUE(picture);
  // Below the header, row 1 covers pixel rows 18..57 of the rows; its middle is row 38.
  const int rows_top = static_cast<int>(TableView::kHeaderHeight);
  int top = -1;
  int bottom = -1;
  // Pixel rows count down, so row 1's pixels start header-height + 18 rows from the top.
  for (int y = rows_top + 18; y < rows_top + 58; ++y) {
    for (int x = 2; x < 100; ++x) {
      const gfx::Pixel p = picture->pixel(x, y);
      // White text on the blue selection.
      if (p.red > 200 && p.green > 200) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
  }
  ASSERT_GE(top, 0) << "the row's text is drawn";
  // Row 1's middle is 18 + 40 / 2 = 38 pixels below the rows' top.
  EXPECT_NEAR((top + bottom) / 2.0, rows_top + 38, 3) << top << ".." << bottom;
  // The last pixel before the scroll bar, one pixel into row 1.
  const gfx::Pixel corner = picture->pixel(static_cast<int>(kRowsWidth) - 1, rows_top + 19);
  EXPECT_NEAR(corner.blue, look::kSelection.blue * 255, 2)
      << "the selection fills the whole row, up to the scroll bar";
  EXPECT_NEAR(corner.red, look::kSelection.red * 255, 2);
  // rows_top + 60 falls in row 2 (58..75), which stays white.
  EXPECT_GT(picture->pixel(static_cast<int>(kRowsWidth) - 1, rows_top + 60).red, 250)
      << "row 2 below is not selected";
}

TEST(TableRowHeightsTest, HeightsAreAskedAgainOnNoticeAndBadOnesCountAsTheRowHeight) {
  List list;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  list.rows.heights = {18, 0, -5, nan, 28, 18, 18, 18};
  // The new heights are not asked for until the notice.
  EXPECT_EQ(list.table->frame_of_row(1), (Rect{0, 42, kRowsWidth, 40})) << "not asked yet";
  list.table->note_heights_changed();
  // 0, -5 and NaN each count as 18, and 18 * 4 + 28 = 100 fills the rows exactly.
  EXPECT_EQ(list.shown_heights(), (std::vector<double>{18, 18, 18, 18, 28}));
  EXPECT_EQ(list.table->frame_of_row(4), (Rect{0, 0, kRowsWidth, 28}));

  list.table->set_delegate(nullptr);
  // Without the delegate every row is 18 high, so row 4's top is 100 - 90 = 10.
  EXPECT_EQ(list.table->frame_of_row(4), (Rect{0, 10, kRowsWidth, 18}));
  EXPECT_EQ(test_support::described(*list.table).find("row_heights"), nullptr)
      << "rows of the table's height are not listed";
}

}  // namespace
}  // namespace platform::ui
