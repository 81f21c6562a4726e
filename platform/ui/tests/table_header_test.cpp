// A table's header row, its columns across its width, and whether its texts fit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/clipped_views.h"
#include "platform/ui/control_drawing.h"
#include "platform/ui/table_view.h"
#include "platform/ui/tests/view_test_support.h"
#include "platform/ui/tests/window_test_support.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

using test_support::dark_pixels;
using test_support::described;

// Rows of dictionaries: "name<i>" and "author<i>", or the texts set for row 0.
class Dictionaries : public TableDataSource {
 public:
  // count sets the rows; the name column of row 0 and of the last row read first_name and
  // last_name, so a test can put a long text in a row that is shown or in one that is not.
  int count = 20;
  std::string first_name = "name0";
  std::string last_name = "name19";

  int number_of_rows(const TableView&) override { return count; }
  std::optional<std::string> object_value(const TableView&, std::string_view column,
                                          int row) override {
    if (column == "name" && row == 0) return first_name;
    // The last row follows count - 1; with a single row, row 0's check runs first and first_name
    // wins.
    if (column == "name" && row == count - 1) return last_name;
    return std::string(column) + std::to_string(row);
  }
};

// A window "dicts" 300x120 filled by a table of two titled columns; its twenty rows do not
// fit, so the scroll bar takes kRowsWidth's right.
constexpr double kRowsWidth = 300 - kScrollBarWidth;
struct DictionaryList {
  test_support::RenderDir render;
  WindowRegistry registry;
  Window window{"TestProgram", "dicts", Rect{0, 0, 300, 120}};
  Dictionaries rows;
  TableView* table = nullptr;

  explicit DictionaryList(std::string name_title = "Name", std::string author_title = "Author") {
    registry.add(window);
    // The table is the content view itself, so it takes the window's whole 300x120; the empty
    // frame given here is not what the tests see.
    window.set_content_view(std::make_unique<TableView>(Rect{}));
    // content_view returns the TableView just set, so the downcast holds.
    table = static_cast<TableView*>(window.content_view());
    table->set_identifier("list");
    // The declared 180 and 90 fall short of kRowsWidth, so the last column is widened to take the
    // rest.
    table->add_column({"name", std::move(name_title), 180});
    table->add_column({"author", std::move(author_title), 90});
    table->set_data_source(&rows);
  }
  std::optional<bool> clipped() const {
    // nullopt when the state carries no clipped key; truncated below reads a missing key as false.
    return test_support::bool_at(described(*table), "clipped");
  }
  bool truncated() const {
    return test_support::bool_at(described(*table), "truncated").value_or(false);
  }
};

bool is_bezel(const gfx::Pixel& p) {
  const auto near = [](int value, double component) {
    // Each channel must be within 2 of the bezel's, scaled to 0..255.
    return std::abs(value - component * 255) <= 2;
  };
  return near(p.red, look::kBezel.red) && near(p.green, look::kBezel.green) &&
         near(p.blue, look::kBezel.blue);
}

TEST(TableHeaderTest, TitledColumnsShowAHeaderAboveTheRows) {
  DictionaryList list;
  ASSERT_TRUE(list.table->has_header());
  const int header = static_cast<int>(TableView::kHeaderHeight);
  auto picture = list.window.render();
  ASSERT_TRUE(picture);
  // The strip, the titles in it, and a separator between the columns; white rows below.
  EXPECT_TRUE(is_bezel(picture->pixel(150, 2)));
  // x 298 is past kRowsWidth, inside the scroll bar, yet still shows the header's colour.
  EXPECT_TRUE(is_bezel(picture->pixel(298, header - 3))) << "over the scroll bar too";
  EXPECT_GT(dark_pixels(*picture, 2, 60, 2, header - 2), 20) << "\"Name\" is drawn";
  EXPECT_GT(dark_pixels(*picture, 182, 240, 2, header - 2), 20) << "\"Author\" is drawn";
  // x 179 lies on the 180-point boundary between the columns and should be darker than x 175
  // inside the Name column.
  const gfx::Pixel separator = picture->pixel(179, header / 2);
  EXPECT_LT(separator.red, picture->pixel(175, header / 2).red) << "a separator";
  EXPECT_EQ(dark_pixels(*picture, 80, 170, 2, header - 2), 0) << "nothing else in the strip";
  // The first pixel row under the header is the white of the rows.
  EXPECT_EQ(picture->pixel(150, header + 1), (gfx::Pixel{255, 255, 255, 255}));
  EXPECT_GT(dark_pixels(*picture, 2, 60, header, header + 18), 20) << "row 0 under the header";

  const plist::Dictionary shown = described(*list.table);
  EXPECT_EQ(test_support::bool_at(shown, "header"), true);
  const plist::Array* columns = test_support::array_at(shown, "columns");
  ASSERT_TRUE(columns && columns->size() == 2);
  const plist::Dictionary& author = *(*columns)[1].as_dictionary();
  EXPECT_EQ(test_support::string_at(author, "identifier"), "author");
  EXPECT_EQ(test_support::string_at(author, "title"), "Author");
  // The width is kRowsWidth - 180, not the 90 declared.
  EXPECT_EQ(author.find("width")->real_value(), kRowsWidth - 180)
      << "the last column takes the rest";
}

TEST(TableHeaderTest, UntitledColumnsHaveNoHeaderAndRowsStartAtTheTop) {
  DictionaryList list("", "");
  EXPECT_FALSE(list.table->has_header());
  EXPECT_EQ(list.table->frame_of_header("name"), std::nullopt);
  // Without a header, row 0 starts at the top: 120 - 18 = 102.
  EXPECT_EQ(list.table->frame_of_row(0), (Rect{0, 102, kRowsWidth, 18}));
  EXPECT_EQ(test_support::bool_at(described(*list.table), "header"), false);
  auto picture = list.window.render();
  ASSERT_TRUE(picture);
  EXPECT_FALSE(is_bezel(picture->pixel(150, 2)));
}

TEST(TableHeaderTest, RowsHitTestingAndScrollingFollowTheHeader) {
  DictionaryList list;
  // Five rows take 90 points; a sixth would need 108.
  const double rows_top = 120 - TableView::kHeaderHeight;  // 103: five whole rows fit
  EXPECT_EQ(list.table->frame_of_header("author"),
            (Rect{180, rows_top, kRowsWidth - 180, TableView::kHeaderHeight}));
  EXPECT_EQ(list.table->frame_of_row(0), (Rect{0, rows_top - 18, kRowsWidth, 18}));
  EXPECT_EQ(list.table->frame_of_row(4), (Rect{0, rows_top - 90, kRowsWidth, 18}));
  // Row 5 would span y -5..13.
  EXPECT_EQ(list.table->frame_of_row(5), std::nullopt) << "it would run 5 points past the bottom";
  EXPECT_EQ(list.table->row_at_point(Point{10, rows_top + 1}), std::nullopt) << "the header";
  EXPECT_EQ(list.table->row_at_point(Point{10, rows_top - 1}), 0);
  EXPECT_EQ(list.table->column_at_point(Point{200, rows_top + 1}), "author");

  // A click on the header selects nothing; one just below it selects the first row shown.
  EXPECT_EQ(list.registry.perform("down dicts 20 " + std::to_string(rows_top + 8)), "ok");
  EXPECT_EQ(list.table->selected_row(), -1);
  EXPECT_EQ(list.registry.perform("down dicts 20 " + std::to_string(rows_top - 3)), "ok");
  EXPECT_EQ(list.table->selected_row(), 0);

  // Scrolled to the end, the last row sits just above the bottom edge, whole.
  list.table->scroll_row_to_visible(19);
  // Five whole rows fit, so showing row 19 makes 15 the first row; row 19 then takes row 4's old
  // place, and the 13 points left over stay at the bottom.
  EXPECT_EQ(list.table->first_visible_row(), 15);
  EXPECT_EQ(list.table->frame_of_row(19), (Rect{0, rows_top - 90, kRowsWidth, 18}));
}

// declared holds the widths given to add_column; laid_out holds what column_widths should return
// for a table table_width wide.
struct WidthCase {
  const char* name;
  std::vector<double> declared;
  double table_width;
  std::vector<double> laid_out;
};

class ColumnWidthTest : public testing::TestWithParam<WidthCase> {};

TEST_P(ColumnWidthTest, ColumnsFillTheTableAndNeverRunPastItsEdge) {
  const WidthCase& c = GetParam();
  TableView table(Rect{0, 0, c.table_width, 100});
  for (std::size_t i = 0; i < c.declared.size(); ++i) {
    table.add_column({"c" + std::to_string(i), "C", c.declared[i]});
  }
  // Examples: 60 and 80 in 200 leave 140 for the last column; 400 declared in 200 are halved to
  // 100, 50, 50; 390 in 260 are scaled by two thirds to 100, 100, 60; a single column of 40 takes
  // all 250.
  EXPECT_EQ(table.column_widths(), c.laid_out);
  double total = 0;
  for (double width : table.column_widths()) total += width;
  if (!c.declared.empty()) {
    // With no columns the list is empty and the total stays 0, so the sum is checked only when
    // there are columns.
    EXPECT_EQ(total, c.table_width);
  }
  // The columns' own widths are kept.
  for (std::size_t i = 0; i < c.declared.size(); ++i) {
    // Layout leaves the declared widths in columns() as they were given.
    EXPECT_EQ(table.columns()[i].width, c.declared[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnWidthTest,
    testing::Values(WidthCase{"LastTakesTheRest", {60, 80}, 200, {60, 140}},
                    WidthCase{"ExactFit", {100, 100}, 200, {100, 100}},
                    WidthCase{"OneColumn", {40}, 250, {250}},
                    WidthCase{"TooWideNarrowAlike", {200, 100, 100}, 200, {100, 50, 50}},
                    WidthCase{"TooWideUnevenly", {150, 150, 90}, 260, {100, 100, 60}},
                    WidthCase{"NoColumns", {}, 200, {}}),
    [](const testing::TestParamInfo<WidthCase>& info) { return info.param.name; });

TEST(TableHeaderTest, ColumnsFollowTheTablesWidth) {
  DictionaryList list;
  EXPECT_EQ(list.table->frame_of_cell("author", 0)->width, kRowsWidth - 180);
  list.window.set_frame(Rect{0, 0, 200, 120});
  // At 200 wide, 189 points remain beside the bar, and the declared 270 is scaled by 0.7 to 126
  // and 63.
  EXPECT_EQ(list.table->column_widths(), (std::vector<double>{126, 63}));
  const Rect author = *list.table->frame_of_cell("author", 0);
  EXPECT_EQ(author.x + author.width, 200 - kScrollBarWidth)
      << "the last column ends at the scroll bar";
  // x 150 lies past the first column's 126 points.
  EXPECT_EQ(list.table->column_at_point(Point{150, 50}), "author");
  list.window.set_frame(Rect{0, 0, 400, 120});
  // Wider again, the first column returns to its 180 and the last takes the rest.
  EXPECT_EQ(list.table->column_widths(), (std::vector<double>{180, 400 - kScrollBarWidth - 180}));
  // With rows that all fit, the bar goes and the last column ends at the table's edge.
  list.rows.count = 5;
  list.table->reload_data();
  // Five rows fit, so there is no bar: 400 - 180 = 220.
  EXPECT_EQ(list.table->column_widths(), (std::vector<double>{180, 220}));
}

TEST(TableHeaderTest, ACellWiderThanItsColumnLosesItsMiddleAndATitleIsClipped) {
  const std::string long_name =
      "A cell dictionary whose name is far longer than its column, of place names";
  struct Case {
    const char* what;
    std::string first_name;
    std::string last_name;
    std::string author_title;
    bool clipped;
    bool truncated;
  };
  // A shown cell that is too long is truncated, a title that is too long is clipped, and a row off
  // screen is not checked until it is shown.
  const Case cases[] = {
      {"everything fits", "name0", "name19", "Author", false, false},
      {"a shown cell too long", long_name, "name19", "Author", false, true},
      {"a row not shown is not checked", "name0", long_name, "Author", false, false},
      {"a title too long", "name0", "name19", "The author of the dictionary, in full", true, false},
  };
  for (const Case& c : cases) {
    DictionaryList list("Name", c.author_title);
    list.rows.first_name = c.first_name;
    list.rows.last_name = c.last_name;
    list.table->reload_data();
    EXPECT_EQ(list.clipped(), c.clipped) << c.what;
    EXPECT_EQ(list.truncated(), c.truncated) << c.what;
    // Either case reports the table once, by its identifier "list".
    const std::vector<CutView> cut = clipped_views(list.window.state(), true);
    EXPECT_EQ(cut.size(), c.clipped || c.truncated ? 1u : 0u) << c.what << "\n" << describe(cut);
    if (!cut.empty()) EXPECT_EQ(cut.front().path, "list") << c.what;
    const plist::Dictionary shown = described(*list.table);
    // Only clipped titles are named in clipped_texts; truncated cells are not listed there.
    const std::vector<std::string> named =
        c.clipped ? std::vector<std::string>{c.author_title} : std::vector<std::string>{};
    EXPECT_EQ(test_support::strings(test_support::array_at(shown, "clipped_texts")), named)
        << c.what << ": the table names the texts that are cut";
  }

  // Scrolled into view, the long last row is checked.
  DictionaryList scrolled;
  scrolled.rows.last_name = long_name;
  scrolled.table->reload_data();
  // Row 19 is not among the five rows shown before the scroll.
  EXPECT_FALSE(scrolled.truncated());
  scrolled.table->scroll_row_to_visible(19);
  EXPECT_TRUE(scrolled.truncated());
  EXPECT_EQ(scrolled.clipped(), false);
}

TEST(TableHeaderTest, TheCellBeingEditedIsLeftToItsFieldEditor) {
  DictionaryList list;
  list.rows.first_name = std::string(200, 'x');
  list.table->reload_data();
  // 200 x's overflow the 180-point name column.
  EXPECT_TRUE(list.truncated());
  ASSERT_TRUE(list.table->edit_column("name", 0));
  // While the cell is edited its field editor draws it, so the table stops counting it as
  // truncated.
  EXPECT_FALSE(list.truncated());
  EXPECT_EQ(list.clipped(), false);
}

}  // namespace
}  // namespace platform::ui
