// A table with more rows than fit: its scroll bar, and the rows moved by the wheel, the bar's
// knob and the keys, as its picture and state show them.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/table_view.h"
#include "platform/ui/tests/view_test_support.h"
#include "platform/ui/tests/window_test_support.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

using test_support::dark_pixels;
using test_support::RenderDir;

// Rows "row0" .. "row<count-1>".
class Names : public TableDataSource {
 public:
  int count = 40;
  int number_of_rows(const TableView&) override { return count; }
  std::optional<std::string> object_value(const TableView&, std::string_view, int row) override {
    return "row" + std::to_string(row);
  }
};

// A table that asks before a click selects a row, as the panes' tables do.
class GuardedTable : public TableView {
 public:
  using TableView::TableView;
  std::set<int> refused;
  std::vector<int> asked;
  bool mouse_down(const MouseEvent& event) override {
    if (const std::optional<int> row = row_at_point(event.location)) {
      asked.push_back(*row);
      if (refused.count(*row) != 0) return true;
    }
    return TableView::mouse_down(event);
  }
};

// A window "list" filled by a titled table where nine rows of 18 fit below the header.
struct List {
  static constexpr int kWidth = 160;
  static constexpr int kRowsHeight = 9 * 18;
  static constexpr int kHeader = static_cast<int>(TableView::kHeaderHeight);
  static constexpr int kHeight = kRowsHeight + kHeader;
  // The middle of the scroll bar, across.
  static constexpr int kBarX = kWidth - static_cast<int>(kScrollBarWidth) / 2 - 1;
  RenderDir render;
  WindowRegistry registry;
  Window window{"TestProgram", "list", Rect{0, 0, kWidth, kHeight}};
  Names names;
  GuardedTable* table = nullptr;

  List() {
    registry.add(window);
    window.order_front();
    window.set_content_view(std::make_unique<GuardedTable>(Rect{}));
    table = static_cast<GuardedTable*>(window.content_view());
    table->add_column({"name", "Name", 60});
    table->add_column({"kind", "Kind", 80});
    table->set_data_source(&names);
  }

  plist::Dictionary state() {
    std::error_code error;
    EXPECT_TRUE(window.display(error)) << error.message();
    const plist::Dictionary file = test_support::read_state_file(render.file("list.state"));
    const plist::Dictionary* views = test_support::dictionary_at(file, "views");
    return views ? *views : plist::Dictionary{};
  }
  std::vector<std::string> first_column_shown() {
    std::vector<std::string> names;
    const plist::Dictionary shown = state();
    const plist::Array* rows = test_support::array_at(shown, "visible_rows");
    if (rows == nullptr) return names;
    for (const plist::Value& row : *rows) names.push_back(test_support::strings(row.as_array())[0]);
    return names;
  }
  bool key(std::uint16_t code) { return window.handle_key(key_event_for_code(code, 0)); }
};

// Grey like the knob, not the light track nor the white rows.
bool is_knob(const gfx::Pixel& pixel) { return pixel.red > 100 && pixel.red < 180; }

// The pixel rows (from the top of the picture) where the bar's knob is, in the bar's middle
// below the header.
std::pair<int, int> knob_rows(const gfx::Surface& picture) {
  int top = -1;
  int bottom = -1;
  for (int y = List::kHeader; y < picture.height(); ++y) {
    if (!is_knob(picture.pixel(List::kBarX, y))) continue;
    if (top < 0) top = y;
    bottom = y;
  }
  return {top, bottom};
}

TEST(TableScrollTest, AWheelBringsTheLastRowAndTheKnobToTheBottom) {
  List list;
  auto top = list.window.render();
  ASSERT_TRUE(top);
  const auto [knob_top, knob_bottom] = knob_rows(*top);
  EXPECT_GE(knob_top, List::kHeader) << "the bar stands beside the rows, below the header";
  EXPECT_LE(knob_top, List::kHeader + 2);
  // Nine rows of forty: the knob is as long as that share of the track.
  EXPECT_NEAR(knob_bottom - knob_top, List::kRowsHeight * 9 / 40, 3);
  const plist::Dictionary before = list.state();
  EXPECT_EQ(test_support::bool_at(before, "scroll_bar"), true);
  const plist::Array* columns = test_support::array_at(before, "columns");
  ASSERT_TRUE(columns && columns->size() == 2);
  EXPECT_EQ((*columns)[1].as_dictionary()->find("width")->real_value(),
            List::kWidth - 60 - kScrollBarWidth)
      << "the columns share what the bar leaves";

  // Notch after notch, until the rows stop moving.
  int notches = 0;
  for (int last = -1; list.table->first_visible_row() != last && notches < 100; ++notches) {
    last = list.table->first_visible_row();
    list.window.handle_scroll(Point{40, 40}, -kWheelNotchPoints);
  }
  EXPECT_LT(notches, 100);
  const std::vector<std::string> shown = list.first_column_shown();
  ASSERT_EQ(shown.size(), 9u);
  EXPECT_EQ(shown.front(), "row31");
  EXPECT_EQ(shown.back(), "row39");

  auto bottom = list.window.render();
  ASSERT_TRUE(bottom);
  const auto [end_top, end_bottom] = knob_rows(*bottom);
  EXPECT_GE(end_bottom, List::kHeight - 3) << "the knob reaches the bar's bottom";
  EXPECT_EQ(end_bottom - end_top, knob_bottom - knob_top);
  // The last row, whole at the bottom, shows its text.
  EXPECT_GT(dark_pixels(*bottom, 0, 60, List::kHeight - 18, List::kHeight), 10);

  // Back up by the wheel the other way.
  list.window.handle_scroll(Point{40, 40}, kWheelNotchPoints);
  EXPECT_EQ(list.table->first_visible_row(), 29);
}

TEST(TableScrollTest, TheKnobFollowsADragAndTheTrackMovesAPage) {
  List list;
  // The knob's middle, in window points (y up): it starts at the top of the rows.
  auto picture = list.window.render();
  ASSERT_TRUE(picture);
  const auto [knob_top, knob_bottom] = knob_rows(*picture);
  const double grab_y = List::kHeight - (knob_top + knob_bottom) / 2.0;
  const std::string x = std::to_string(List::kBarX);
  const auto at = [&](double y) { return x + " " + std::to_string(y); };

  EXPECT_EQ(list.registry.perform("down list " + at(grab_y)), "ok");
  // Half the knob's travel down: half of the 31 rows the first shown can move by.
  const double travel = List::kRowsHeight - (knob_bottom - knob_top + 1);
  EXPECT_EQ(list.registry.perform("drag list " + at(grab_y - travel / 2)), "ok");
  EXPECT_NEAR(list.table->first_visible_row(), 15.5, 1);
  EXPECT_EQ(list.registry.perform("drag list " + at(-500)), "ok");
  EXPECT_EQ(list.table->first_visible_row(), 31) << "held to the last rows";
  EXPECT_EQ(list.registry.perform("drag list " + at(500)), "ok");
  EXPECT_EQ(list.table->first_visible_row(), 0);
  EXPECT_EQ(list.registry.perform("up list " + at(500)), "ok");
  EXPECT_EQ(list.table->selected_row(), -1) << "the bar selects no row";
  EXPECT_TRUE(list.table->asked.empty());

  // A click on the track below the knob moves a page down, above it a page up.
  EXPECT_EQ(list.registry.perform("down list " + at(5)), "ok");
  EXPECT_EQ(list.registry.perform("up list " + at(5)), "ok");
  EXPECT_EQ(list.table->first_visible_row(), 9);
  EXPECT_EQ(list.registry.perform("down list " + at(List::kRowsHeight - 2)), "ok");
  EXPECT_EQ(list.table->first_visible_row(), 0);
  // A drag that did not start on the knob moves nothing.
  EXPECT_EQ(list.registry.perform("drag list " + at(5)), "ok");
  EXPECT_EQ(list.table->first_visible_row(), 0);
}

TEST(TableScrollTest, KeysMoveTheSelectionIntoViewAndThePageAsAPersonExpects) {
  List list;
  // A click makes the table first responder and selects a row.
  EXPECT_EQ(list.registry.perform("down list 20 " + std::to_string(List::kRowsHeight - 9)), "ok");
  EXPECT_EQ(list.registry.perform("up list 20 " + std::to_string(List::kRowsHeight - 9)), "ok");
  ASSERT_EQ(list.window.first_responder(), list.table);
  ASSERT_EQ(list.table->selected_row(), 0);

  struct Step {
    std::uint16_t key;
    int selected;
    int first_visible;
  };
  const Step steps[] = {
      {imk::kKeyUp, 0, 0},          // the first row stays
      {imk::kKeyDown, 1, 0},
      {imk::kKeyPageDown, 1, 9},    // a page; the selection stays
      {imk::kKeyPageDown, 1, 18},
      {imk::kKeyDown, 2, 2},        // the selection is brought back into view
      {imk::kKeyEnd, 2, 31},
      {imk::kKeyPageDown, 2, 31},
      {imk::kKeyPageUp, 2, 22},
      {imk::kKeyHome, 2, 0},
      {imk::kKeyPageUp, 2, 0},
  };
  for (const Step& step : steps) {
    EXPECT_TRUE(list.key(step.key)) << step.key;
    EXPECT_EQ(list.table->selected_row(), step.selected) << step.key;
    EXPECT_EQ(list.table->first_visible_row(), step.first_visible) << step.key;
  }
  for (int i = 0; i < 8; ++i) list.key(imk::kKeyDown);
  EXPECT_EQ(list.table->selected_row(), 10);
  EXPECT_EQ(list.table->first_visible_row(), 2) << "row 10 just fits at the bottom";
  EXPECT_EQ(list.first_column_shown().back(), "row10");

  // The keys select as a click would: the table's own say is asked.
  list.table->refused = {11};
  list.table->asked.clear();
  EXPECT_TRUE(list.key(imk::kKeyDown));
  EXPECT_EQ(list.table->asked, std::vector<int>{11});
  EXPECT_EQ(list.table->selected_row(), 10);
  // Keys that are not for moving go on to others.
  EXPECT_FALSE(list.window.handle_key(key_event_for_code(imk::kKeyDown, kCommandKeyMask)));
}

TEST(TableScrollTest, ATableWhoseRowsFitHasNoBar) {
  List list;
  list.names.count = 9;
  list.table->reload_data();
  EXPECT_FALSE(list.table->has_scroll_bar());
  const plist::Dictionary shown = list.state();
  EXPECT_EQ(shown.find("scroll_bar"), nullptr);
  auto picture = list.window.render();
  ASSERT_TRUE(picture);
  EXPECT_EQ(knob_rows(*picture).first, -1);
  EXPECT_EQ(list.table->column_at_point(Point{List::kWidth - 2, 20}), "kind");
  list.names.count = 10;
  list.table->reload_data();
  EXPECT_TRUE(list.table->has_scroll_bar());
  EXPECT_EQ(list.table->column_at_point(Point{List::kWidth - 2, 20}), std::nullopt);
  EXPECT_EQ(list.table->row_at_point(Point{List::kWidth - 2, 20}), std::nullopt);
}

}  // namespace
}  // namespace platform::ui
