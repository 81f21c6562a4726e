// Texts wider than the view that edits them scroll sideways so that the caret shows: a text
// field, an editable text view and a table cell being edited.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/table_view.h"
#include "platform/ui/tests/view_test_support.h"
#include "platform/ui/tests/window_test_support.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

using test_support::RenderDir;

constexpr char kLong[] = "The quick brown fox jumps over the lazy dog";
constexpr std::size_t kLongLength = sizeof kLong - 1;
constexpr gfx::Colour kRed{1, 0, 0, 1};

// The caret is the only black the pictures here have (texts are red, borders grey): the
// picture column within `area` (window points) with the most black pixels; -1 when none has
// several.
int caret_column(const gfx::Surface& picture, const Rect& area) {
  int best = -1;
  int most = 3;
  const int top = picture.height() - static_cast<int>(area.y + area.height);
  const int bottom = picture.height() - static_cast<int>(area.y);
  for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.width); ++x) {
    int black = 0;
    for (int y = top; y < bottom; ++y) {
      const gfx::Pixel p = picture.pixel(x, y);
      if (p.alpha == 255 && p.red + p.green + p.blue == 0) ++black;
    }
    if (black > most) {
      most = black;
      best = x;
    }
  }
  return best;
}

bool has_red(const gfx::Surface& picture, const Rect& area) {
  const int top = picture.height() - static_cast<int>(area.y + area.height);
  for (int y = top; y < top + static_cast<int>(area.height); ++y) {
    for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.width); ++x) {
      const gfx::Pixel p = picture.pixel(x, y);
      if (p.red > 200 && p.green < 100) return true;
    }
  }
  return false;
}

// A window with a narrow editable field "field" and a narrow text view "notes".
struct Narrow {
  RenderDir render;
  WindowRegistry registry;
  Window window{"TestProgram", "narrow", Rect{0, 0, 200, 120}};
  TextField* field = nullptr;
  TextView* notes = nullptr;

  Narrow() {
    registry.add(window);
    auto root = std::make_unique<View>();
    field = &root->add_subview(std::make_unique<TextField>(Rect{20, 80, 90, 24}, kLong));
    field->set_identifier("field");
    field->set_editable(true);
    field->set_colour(kRed);
    notes = &root->add_subview(std::make_unique<TextView>(Rect{20, 10, 90, 50}));
    notes->set_identifier("notes");
    window.set_content_view(std::move(root));
    window.make_key_and_order_front();
  }
  std::optional<double> scroll_x(const View& view) {
    const plist::Dictionary shown = test_support::described(view);
    const plist::Value* value = shown.find("scrollX");
    return value ? std::optional<double>(value->real_value()) : std::nullopt;
  }
  bool key(std::uint16_t code) { return window.handle_key(key_event_for_code(code, 0)); }
};

TEST(TextScrollTest, AFieldFollowsItsCaretAcrossATextWiderThanItself) {
  Narrow narrow;
  ASSERT_TRUE(narrow.field->begin_editing());
  const Rect field = narrow.field->frame();
  struct Step {
    std::uint16_t key;
    // Where the caret should stand: near the field's right edge, or its left one.
    bool at_right;
  };
  const Step steps[] = {{imk::kKeyEnd, true}, {imk::kKeyLeft, true},
                        {imk::kKeyHome, false}, {imk::kKeyRight, false},
                        {imk::kKeyEnd, true}};
  for (const Step& step : steps) {
    EXPECT_TRUE(narrow.key(step.key));
    auto picture = narrow.window.render();
    ASSERT_TRUE(picture);
    const int caret = caret_column(*picture, field);
    if (step.at_right) {
      EXPECT_GE(caret, field.x + field.width - 14) << step.key;
      EXPECT_LT(caret, field.x + field.width - 1) << "inside the border";
      EXPECT_GT(narrow.scroll_x(*narrow.field).value_or(0), 100) << step.key;
    } else {
      EXPECT_GE(caret, field.x + 1) << step.key;
      EXPECT_LE(caret, field.x + 12) << step.key;
      EXPECT_EQ(narrow.scroll_x(*narrow.field), std::nullopt) << step.key;
    }
    EXPECT_TRUE(has_red(*picture, field)) << "the text shows around the caret";
  }
  // Typed at the end, the text moves on with the caret.
  const double before = *narrow.scroll_x(*narrow.field);
  EXPECT_EQ(narrow.registry.perform("key narrow !!!"), "ok");
  EXPECT_GT(*narrow.scroll_x(*narrow.field), before);
  auto typed = narrow.window.render();
  ASSERT_TRUE(typed);
  EXPECT_GE(caret_column(*typed, field), field.x + field.width - 14);

  // A click lands on the character shown under it, not where it would be unscrolled.
  const double right = field.x + field.width - 4;
  EXPECT_EQ(narrow.registry.perform("down narrow " + std::to_string(right) + " 92"), "ok");
  EXPECT_EQ(narrow.registry.perform("up narrow " + std::to_string(right) + " 92"), "ok");
  EXPECT_GE(narrow.field->editor()->caret(), kLongLength);

  // Once the text is short again, nothing is scrolled.
  narrow.field->set_text("short");
  EXPECT_EQ(narrow.scroll_x(*narrow.field), std::nullopt);
}

TEST(TextScrollTest, AnEditableTextViewFollowsItsCaretAlongALongLine) {
  Narrow narrow;
  narrow.notes->set_text(std::string("ab\n") + kLong);
  ASSERT_TRUE(narrow.window.make_first_responder(narrow.notes));
  const Rect notes = narrow.notes->frame();
  auto at_end = narrow.window.render();
  ASSERT_TRUE(at_end);
  EXPECT_GE(caret_column(*at_end, notes), notes.x + notes.width - 14);
  EXPECT_GT(narrow.scroll_x(*narrow.notes).value_or(0), 100);

  // Up to the end of the short first line: the text comes back just far enough to show the
  // caret, at the left edge; Home shows the lines from their start.
  const double scrolled = *narrow.scroll_x(*narrow.notes);
  EXPECT_TRUE(narrow.key(imk::kKeyUp));
  auto up = narrow.window.render();
  ASSERT_TRUE(up);
  EXPECT_LE(caret_column(*up, notes), notes.x + 4);
  EXPECT_LT(narrow.scroll_x(*narrow.notes).value_or(0), scrolled / 4);
  EXPECT_TRUE(narrow.key(imk::kKeyHome));
  EXPECT_EQ(narrow.scroll_x(*narrow.notes), std::nullopt);
}

class OneCell : public TableDataSource {
 public:
  int number_of_rows(const TableView&) override { return 1; }
  std::optional<std::string> object_value(const TableView&, std::string_view, int) override {
    return std::string(kLong);
  }
  bool should_edit(TableView&, std::string_view, int) override { return true; }
};

TEST(TextScrollTest, ATableCellBeingEditedFollowsItsCaret) {
  RenderDir render;
  Window window("TestProgram", "cells", Rect{0, 0, 100, 18});
  window.set_content_view(std::make_unique<TableView>(Rect{}));
  auto* table = static_cast<TableView*>(window.content_view());
  table->add_column({"name", "", 100});
  OneCell cell;
  table->set_data_source(&cell);
  ASSERT_TRUE(table->edit_column("name", 0));
  table->cell_editor()->set_caret(kLongLength);
  auto picture = window.render();
  ASSERT_TRUE(picture);
  EXPECT_GE(caret_column(*picture, Rect{0, 0, 100, 18}), 100 - 14);
  const plist::Dictionary shown = test_support::described(*table);
  const plist::Dictionary* editing = test_support::dictionary_at(shown, "editing");
  ASSERT_NE(editing, nullptr);
  ASSERT_NE(editing->find("scroll_x"), nullptr);
  EXPECT_GT(editing->find("scroll_x")->real_value(), 100);
}

}  // namespace
}  // namespace platform::ui
