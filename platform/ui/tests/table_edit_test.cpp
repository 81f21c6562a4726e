// Editing table cells in place, and cells with text colours of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/table_view.h"
#include "platform/ui/tests/view_test_support.h"
#include "platform/ui/tests/window_test_support.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

using test_support::described;
using test_support::dictionary_at;
using test_support::integer_at;
using test_support::RenderDir;
using test_support::string_at;

// Half intensity: 0.5 * 255 = 127.5, which the state shows as #808080 and first_value_shows_grey
// finds near 128.
constexpr gfx::Colour kGrey{0.5, 0.5, 0.5, 1};

// Two columns, "Key" (never edited) and "Value"; stores what editing hands back, and greys
// the values of rows listed in `grey`.
class Scheme : public TableDataSource {
 public:
  // The row count comes from keys, so keys and values must keep the same length; both are read
  // with at(), which throws on a row out of range.
  std::vector<std::string> keys{",", ".", "<"};
  std::vector<std::string> values{"，", "。", "《》"};
  std::vector<int> grey;
  // A log of the table's calls back, in order: "<column> <row> <text>" for a stored edit and
  // "cancelled <column> <row>" for one dropped.
  std::vector<std::string> stored;

  int number_of_rows(const TableView&) override { return static_cast<int>(keys.size()); }
  std::optional<std::string> object_value(const TableView&, std::string_view column,
                                          int row) override {
    return column == "Key" ? keys.at(row) : values.at(row);
  }
  // Refusing the Key column is what makes a double-click there start no editing.
  bool should_edit(TableView&, std::string_view column, int) override { return column != "Key"; }
  void set_object_value(TableView&, std::string_view column, int row,
                        const std::string& text) override {
    stored.push_back(std::string(column) + " " + std::to_string(row) + " " + text);
    // The text is written back, so the table reads the edited value the next time it asks.
    values.at(row) = text;
  }
  void editing_cancelled(TableView&, std::string_view column, int row) override {
    stored.push_back("cancelled " + std::string(column) + " " + std::to_string(row));
  }
  std::optional<gfx::Colour> text_colour(const TableView&, std::string_view column,
                                         int row) override {
    const bool greyed = std::find(grey.begin(), grey.end(), row) != grey.end();
    // Only the Value cells of listed rows get a colour; nullopt leaves the table's own text
    // colour.
    return column == "Value" && greyed ? std::optional(kGrey) : std::nullopt;
  }
};

// A window "keys" holding the table "table" at the top, its rows 60 points high below the
// header, and a field "note" below it.
struct KeyList {
  // The table fills the window from y 40 to its top, with the header above kTop, so the rows span
  // window y 40..100.
  static constexpr double kTop = 100;  // the rows' top edge, in window points
  RenderDir render;
  WindowRegistry registry;
  Window window{"TestProgram", "keys", Rect{0, 0, 200, kTop + TableView::kHeaderHeight}};
  Scheme scheme;
  TableView* table = nullptr;
  TextField* note = nullptr;

  KeyList() {
    registry.add(window);
    auto root = std::make_unique<View>();
    table = &root->add_subview(
        std::make_unique<TableView>(Rect{0, 40, 200, 60 + TableView::kHeaderHeight}));
    table->set_identifier("table");
    table->add_column({"Key", "Key", 50});
    table->add_column({"Value", "Value", 150});
    table->set_data_source(&scheme);
    // The note sits at y 0..24, below the table's bottom edge at 40, so a click on it lands
    // outside the table.
    note = &root->add_subview(std::make_unique<TextField>(Rect{0, 0, 200, 24}, "note"));
    note->set_identifier("note");
    note->set_editable(true);
    window.set_content_view(std::move(root));
    // The window is made key so that the registry's key commands reach it.
    window.make_key_and_order_front();
  }
  // The middle of a cell in window points.
  static std::string at(int column, int row) {
    // Key spans x 0..50 and Value spans 50..200; these are their middles.
    const double x = column == 0 ? 25 : 125;
    // Window y grows upward, so row r's middle lies r and a half rows below kTop.
    const double y = kTop - (row + 0.5) * TableView::kRowHeight;
    return std::to_string(x) + " " + std::to_string(y);
  }
  plist::Dictionary editing() const {
    const plist::Dictionary table_shows = described(*table);
    const plist::Dictionary* shown = dictionary_at(table_shows, "editing");
    // shown points into the local table_shows, so its dictionary is copied out; an empty one means
    // no editing is under way.
    return shown ? *shown : plist::Dictionary{};
  }
};

TEST(TableEditTest, ADoubleClickEditsTheCellAndReturnStoresTheText) {
  KeyList list;
  // Row 1 of the Key column: the double-click is taken, but should_edit refuses it.
  EXPECT_EQ(list.registry.perform("double keys " + KeyList::at(0, 1)), "ok");
  EXPECT_FALSE(list.table->is_editing()) << "the data source refuses the key column";
  EXPECT_EQ(list.registry.perform("double keys " + KeyList::at(1, 2)), "ok");
  ASSERT_TRUE(list.table->is_editing());
  EXPECT_EQ(list.window.first_responder(), list.table);
  EXPECT_EQ(string_at(list.editing(), "column"), "Value");
  EXPECT_EQ(integer_at(list.editing(), "row"), 2);
  EXPECT_EQ(string_at(list.editing(), "text"), "《》");

  // The whole cell text starts selected, so typing replaces it; the caret at 2 counts characters,
  // not the six bytes that 〈〉 takes in UTF-8.
  EXPECT_EQ(list.registry.perform("key keys 〈〉"), "ok");
  EXPECT_EQ(string_at(list.editing(), "text"), "〈〉") << "the selected text was replaced";
  EXPECT_EQ(integer_at(list.editing(), "caret"), 2);
  EXPECT_TRUE(list.scheme.stored.empty()) << "nothing is stored while the cell is edited";
  EXPECT_EQ(list.registry.perform("keycode keys 36 0"), "ok");
  EXPECT_FALSE(list.table->is_editing());
  EXPECT_EQ(list.scheme.stored, std::vector<std::string>{"Value 2 〈〉"});
  // Ending the editing gives the keyboard back to the table itself.
  EXPECT_EQ(list.window.first_responder(), list.table) << "the table keeps the keyboard";
  EXPECT_FALSE(described(*list.table).contains("editing"));
  // Return again is not for the table now.
  EXPECT_EQ(list.registry.perform("keycode keys 36 0"), "error: \"keys\" did not take the key");
}

TEST(TableEditTest, EscapeKeepsTheCellAndOtherEndsStoreIt) {
  KeyList list;
  struct Case {
    std::string name;
    std::vector<std::string> commands;  // after edit_column("Value", 0)
    std::vector<std::string> stored;
  };
  // Escape reports a cancel and leaves the value; every other way out stores the typed text first.
  const Case cases[] = {
      {"escape", {"key keys x", "keycode keys 53 0"}, {"cancelled Value 0"}},
      {"tab", {"key keys x", "keycode keys 48 0"}, {"Value 0 x"}},
      {"shift-tab", {"key keys y", "keycode keys 48 shift"}, {"Value 0 y"}},
      {"a click on another cell", {"key keys z", "down keys " + KeyList::at(0, 2)}, {"Value 0 z"}},
      {"a click on another view", {"key keys w", "click keys note"}, {"Value 0 w"}},
  };
  for (const Case& c : cases) {
    // The cases share one list, so the value, the log and the first responder are reset before
    // each one.
    list.scheme.values[0] = "，";
    list.scheme.stored.clear();
    list.window.make_first_responder(nullptr);
    // edit_column starts the editing directly with the cell's text selected, as the typed letter
    // replacing it shows.
    ASSERT_TRUE(list.table->edit_column("Value", 0)) << c.name;
    for (const std::string& command : c.commands) {
      EXPECT_EQ(list.registry.perform(command), "ok") << c.name << ": " << command;
    }
    EXPECT_FALSE(list.table->is_editing()) << c.name;
    EXPECT_EQ(list.scheme.stored, c.stored) << c.name;
  }
  // The last case clicked the note field, which keeps the keyboard after the cell lets go.
  EXPECT_EQ(list.window.first_responder(), list.note);
}

TEST(TableEditTest, EditingByProgramIsCheckedAndFollowsTheRows) {
  KeyList list;
  // Refused: an unknown column, row 3 (which equals the row count), a negative row, and a column
  // whose cells are images.
  EXPECT_FALSE(list.table->edit_column("Nothing", 0));
  EXPECT_FALSE(list.table->edit_column("Value", 3));
  EXPECT_FALSE(list.table->edit_column("Value", -1));
  list.table->set_column_cell("Key", TableCellKind::Image);
  EXPECT_FALSE(list.table->edit_column("Key", 0)) << "pictures are not edited";

  ASSERT_TRUE(list.table->edit_column("Value", 1));
  EXPECT_EQ(list.table->selected_row(), 1);
  TextEditor* editor = list.table->cell_editor();
  ASSERT_NE(editor, nullptr);
  // A limit of 2 in the limits' first field cuts the typed abc to ab.
  editor->set_limits(TextLimits{2, {}});
  EXPECT_EQ(list.registry.perform("key keys abc"), "ok");
  EXPECT_EQ(string_at(list.editing(), "text"), "ab");
  // Starting another editing stores this one first.
  ASSERT_TRUE(list.table->edit_column("Value", 0));
  EXPECT_EQ(list.scheme.stored, std::vector<std::string>{"Value 1 ab"});
  // The row being edited going away drops the editing, storing nothing; the data source hears
  // that it ended.
  list.scheme.keys.resize(0);
  list.scheme.values.resize(0);
  // Both vectors shrink to nothing before the reload, so the edited row 0 no longer exists and the
  // data source gets editing_cancelled rather than a store.
  list.table->reload_data();
  EXPECT_FALSE(list.table->is_editing());
  EXPECT_EQ(list.scheme.stored,
            (std::vector<std::string>{"Value 1 ab", "cancelled Value 0"}));
}

TEST(TableEditTest, CellsShowTheTextColoursTheyAreGiven) {
  KeyList list;
  list.scheme.grey = {1};
  // The delegate's colour wins over the data source's, once the table has drawn.
  struct Painter : TableDelegate {
    void will_display_cell(TableView&, TableCell& cell, std::string_view column,
                           int row) override {
      // Key row 2 is made red each time that cell is about to be shown.
      if (column == "Key" && row == 2) cell.text_colour = gfx::Colour{1, 0, 0, 1};
    }
  } painter;
  list.table->set_delegate(&painter);
  // The delegate is asked while drawing, so its colour appears in the state only after a render.
  ASSERT_TRUE(list.window.render());
  const plist::Dictionary shown = described(*list.table);
  const plist::Array* colours = test_support::array_at(shown, "text_colours");
  ASSERT_NE(colours, nullptr);
  ASSERT_EQ(colours->size(), 3u);
  // One array per row and one string per column: "" for no colour, otherwise #rrggbb, so 0.5 grey
  // is #808080 and red is #ff0000.
  EXPECT_EQ(test_support::strings((*colours)[0].as_array()), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(test_support::strings((*colours)[1].as_array()),
            (std::vector<std::string>{"", "#808080"}));
  EXPECT_EQ(test_support::strings((*colours)[2].as_array()),
            (std::vector<std::string>{"#ff0000", ""}));

  // No colours given, no key: the state reads as it did before cells had colours.
  list.scheme.grey.clear();
  list.table->set_delegate(nullptr);
  ASSERT_TRUE(list.window.render());
  EXPECT_FALSE(described(*list.table).contains("text_colours"));
}

// Whether the value cell of the first row shows pixels of a neutral mid grey: text drawn grey
// (white text over the selection's blue never blends to one).
bool first_value_shows_grey(KeyList& list) {
  auto picture = list.window.render();
  if (!picture) return false;
  // Pixel rows count down from the picture's top, so window y kTop, the rows' top edge, is pixel
  // row height - kTop.
  const int top = picture->height() - static_cast<int>(KeyList::kTop);
  for (int y = top; y < top + static_cast<int>(TableView::kRowHeight); ++y) {
    // x 50..199 covers the Value column only.
    for (int x = 50; x < 200; ++x) {
      const gfx::Pixel p = picture->pixel(x, y);
      // A neutral grey has each channel within 10 of 128.
      if (std::abs(p.red - 128) < 10 && std::abs(p.green - 128) < 10 &&
          std::abs(p.blue - 128) < 10) {
        return true;
      }
    }
  }
  return false;
}

TEST(TableEditTest, AGreyCellIsDrawnGreyEvenOnTheSelectedRow) {
  KeyList list;
  // Solid squares and wide letters give the grey text enough pixels to be found.
  list.scheme.values = {"■■■■ MMMM", "", ""};
  list.table->select_row(0);
  // Selected and with no colour given, the text is white on blue, which gives no grey pixels.
  EXPECT_FALSE(first_value_shows_grey(list));
  list.scheme.grey = {0};
  list.table->reload_data();
  EXPECT_TRUE(first_value_shows_grey(list));
}

}  // namespace
}  // namespace platform::ui
