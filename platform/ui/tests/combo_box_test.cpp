/*
 * Drives a ComboBox through a window registry's text commands, the same way a user would. Presses
 * on the arrow open its list window, presses in the field edit its text, and Return, Tab or Escape
 * end the edit. The tests then check the box's text, selected index, list state and action calls,
 * plus what its state description and rendered picture show. Each test builds a fresh Prefs
 * fixture, so the action log starts empty. Choices made by the program itself, through
 * select_item_at or set_text, must leave that log untouched.
 */
#include "platform/ui/combo_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/tests/view_test_support.h"
#include "platform/ui/tests/window_test_support.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

// Window "prefs" at (100,200) 300x200 holding a combo box at (20,150) 120x22 with the items
// 12, 14 and 18: its field spans window x 20..122, its arrow 122..140. The list's rows run
// down from the top, 18 points each: 12 at y 36, 14 at 18, 18 at 0.
struct Prefs {
  test_support::RenderDir render;
  WindowRegistry registry;
  std::unique_ptr<Window> window =
      std::make_unique<Window>("TestProgram", "prefs", Rect{100, 200, 300, 200});
  ComboBox* box = nullptr;
  std::vector<std::string> acted;

  // The window joins the registry first, so that perform and find can reach it and the list window
  // it opens. The action records each text the box sends, so tests compare acted with what the
  // user chose.
  Prefs() {
    registry.add(*window);
    window->set_content_view(std::make_unique<View>());
    window->make_key_and_order_front();
    box = &window->content_view()->add_subview(std::make_unique<ComboBox>(Rect{20, 150, 120, 22}));
    for (const char* size : {"12", "14", "18"}) box->add_item(size);
    box->set_text("12");
    box->set_action([this](ComboBox& sender) { acted.push_back(sender.text()); });
  }
};

TEST(ComboBoxTest, TheArrowOpensTheListAndARowChoosesItsItem) {
  Prefs prefs;
  // x 130 lies inside the arrow's span of 122..140, and y 160 lies inside the box's 150..172.
  ASSERT_EQ(prefs.registry.perform("down prefs 130 160"), "ok");
  ASSERT_TRUE(prefs.box->is_list_open());
  Window* list = prefs.registry.find("prefs.list");
  ASSERT_TRUE(list);
  // Worked: x is 100 + 20 = 120. The height is three rows of 18, so 54. y is 200 + 150 - 54 = 296,
  // so the list's top edge meets the box's bottom edge.
  EXPECT_EQ(list->frame(), (Rect{120, 296, 120, 54})) << "below the box, as wide";
  EXPECT_EQ(test_support::bool_at(test_support::described(*prefs.box), "list_open"), true);

  // y 20 falls in the row for 14, which covers 18..36, so item 1 is chosen. Releasing over the row
  // is enough to choose it and close the list.
  EXPECT_EQ(prefs.registry.perform("up prefs.list 10 20"), "ok");
  EXPECT_EQ(prefs.acted, std::vector<std::string>{"14"});
  EXPECT_EQ(prefs.box->text(), "14");
  EXPECT_EQ(prefs.box->index_of_selected_item(), 1);
  EXPECT_FALSE(prefs.box->is_list_open());
  EXPECT_EQ(prefs.registry.find("prefs.list"), nullptr);
}

TEST(ComboBoxTest, AClickOnTheTextEditsItAndAChangedTextRunsTheAction) {
  struct Case {
    const char* what;
    std::vector<std::string> commands;  // after a click in the field and Command-A
    std::string text;
    int selected;
    std::vector<std::string> acted;
  };
  // Keycodes 36, 48 and 53 are the Return, Tab and Escape named in the case labels. selected is -1
  // when the text matches no item. acted stays empty when Escape restores the text, or when the
  // edit ends on the text it started with.
  const Case cases[] = {
      {"typed and Return", {"key prefs 16", "keycode prefs 36 0"}, "16", -1, {"16"}},
      {"an item's title typed", {"key prefs 18", "keycode prefs 36 0"}, "18", 2, {"18"}},
      {"Tab ends it too", {"key prefs 14", "keycode prefs 48 0"}, "14", 1, {"14"}},
      {"Escape puts the text back", {"key prefs 16", "keycode prefs 53 0"}, "12", 0, {}},
      {"the same text again", {"key prefs 12", "keycode prefs 36 0"}, "12", 0, {}},
  };
  for (const Case& c : cases) {
    Prefs prefs;
    // x 40 lies in the field's span of 20..122 rather than the arrow's, so this click gives the
    // field focus instead of opening the list.
    ASSERT_EQ(prefs.registry.perform("down prefs 40 160"), "ok") << c.what;
    ASSERT_EQ(prefs.registry.perform("up prefs 40 160"), "ok") << c.what;
    EXPECT_EQ(prefs.window->first_responder(), &prefs.box->field()) << c.what;
    EXPECT_FALSE(prefs.box->is_list_open()) << c.what;
    // Selecting all of "12" first lets the single typed key replace the whole text.
    EXPECT_EQ(prefs.registry.perform("keycode prefs 0 command"), "ok") << c.what;
    for (const std::string& command : c.commands) {
      EXPECT_EQ(prefs.registry.perform(command), "ok") << c.what << ": " << command;
    }
    EXPECT_EQ(prefs.box->text(), c.text) << c.what;
    EXPECT_EQ(prefs.box->index_of_selected_item(), c.selected) << c.what;
    EXPECT_EQ(prefs.acted, c.acted) << c.what;
  }
}

TEST(ComboBoxTest, TheProgramsChoicesRunNoActionAndTheStateShowsThem) {
  Prefs prefs;
  // Index 2 sets the text to "18". Indexes 3 and -1 fall outside 0..2 and leave it as it was.
  prefs.box->select_item_at(2);
  prefs.box->select_item_at(3);
  prefs.box->select_item_at(-1);
  EXPECT_EQ(prefs.box->text(), "18") << "an index out of range changes nothing";
  EXPECT_FALSE(prefs.box->choose_item(5));
  EXPECT_TRUE(prefs.acted.empty());

  // "20" matches no item, so the description reports selected as -1.
  prefs.box->set_text("20");
  const plist::Dictionary shown = test_support::described(*prefs.box);
  EXPECT_EQ(test_support::string_at(shown, "kind"), "combobox");
  EXPECT_EQ(test_support::strings(test_support::array_at(shown, "items")),
            (std::vector<std::string>{"12", "14", "18"}));
  EXPECT_EQ(test_support::integer_at(shown, "selected"), -1);
  EXPECT_EQ(test_support::string_at(shown, "text"), "20");
  EXPECT_EQ(test_support::bool_at(shown, "list_open"), false);

  prefs.box->remove_all_items();
  prefs.box->open_list();
  EXPECT_FALSE(prefs.box->is_list_open()) << "nothing to list";
}

TEST(ComboBoxTest, ItDrawsItsTextAndAnArrowThatDarkensWhileTheListIsOpen) {
  Prefs prefs;
  // Window point (x, y) is pixel (x, 199 - y).
  auto picture = prefs.window->render();
  ASSERT_TRUE(picture);
  // Counts pixels whose three channels sum to under 200, inside the field's inner area. That area
  // is x 22..119 and window y 152..170, which is pixel rows 29..47.
  auto dark_pixels_in_field = [&](const gfx::Surface& surface) {
    int dark = 0;
    for (int x = 22; x < 120; ++x) {
      for (int y = 199 - 170; y <= 199 - 152; ++y) {
        const gfx::Pixel p = surface.pixel(x, y);
        if (p.red + p.green + p.blue < 200) ++dark;
      }
    }
    return dark;
  };
  EXPECT_GT(dark_pixels_in_field(*picture), 10) << "the text 12 is drawn";
  // x 124 and window y 153 (pixel row 46) fall inside the arrow's span of 122..140, on its bezel.
  const gfx::Pixel arrow_closed = picture->pixel(124, 199 - 153);
  EXPECT_LT(arrow_closed.red, 250) << "the arrow's bezel is not the white background";

  // With the text empty the field must have no dark pixels at all. Opening the list must lower the
  // arrow's red below the value it had while closed.
  prefs.box->set_text("");
  prefs.box->open_list();
  picture = prefs.window->render();
  ASSERT_TRUE(picture);
  EXPECT_EQ(dark_pixels_in_field(*picture), 0);
  EXPECT_LT(picture->pixel(124, 199 - 153).red, arrow_closed.red);
}

}  // namespace
}  // namespace platform::ui
