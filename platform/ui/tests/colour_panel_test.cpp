/*
 * Tests the shared colour panel with colour wells. Clicking an enabled well activates it and opens
 * the panel, created on first need, showing that well's colour. An "answer colour r g b" command
 * sent through the registry sets the active well's colour and fires its action; with no active
 * well it goes to the panel's target. One well is active at a time, and clicking it again, closing
 * the panel or removing the well lets it go. Refused answers are not queued, and the panel's state
 * is read back from colour-panel.state.
 */
#include "platform/ui/colour_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/colour_well.h"
#include "platform/ui/controls.h"
#include "platform/ui/tests/view_test_support.h"
#include "platform/ui/tests/window_test_support.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

// Window "prefs" 300x200 with two wells: "text" at (20,100) 44x24 (white) and "back" at
// (80,100) 44x24 (black). Each action logs "<identifier> <hex>".
struct Wells {
  // First member, so it is built before and destroyed after the registry and window below.
  test_support::RenderDir render;
  WindowRegistry registry;
  std::unique_ptr<Window> window =
      std::make_unique<Window>("TestProgram", "prefs", Rect{0, 0, 300, 200});
  ColourWell* text = nullptr;
  ColourWell* back = nullptr;
  std::vector<std::string> acted;

  // The window gets its content view before the wells, since add() places them inside it.
  Wells() {
    registry.add(*window);
    window->set_content_view(std::make_unique<View>());
    window->order_front();
    text = &add("text", Rect{20, 100, 44, 24}, gfx::Colour{1, 1, 1, 1});
    back = &add("back", Rect{80, 100, 44, 24}, gfx::Colour{0, 0, 0, 1});
  }
  // The colour is set before the action, so the starting colours are never logged.
  ColourWell& add(const char* name, Rect frame, gfx::Colour colour) {
    auto& well = window->content_view()->add_subview(std::make_unique<ColourWell>(frame));
    well.set_identifier(name);
    well.set_colour(colour);
    well.set_action([this](ColourWell& sender) {
      acted.push_back(sender.identifier() + " " + hex_rgb(sender.colour()));
    });
    return well;
  }
  // Null until something first needs the panel and the registry holds it under kName.
  ColourPanel* panel() const {
    return dynamic_cast<ColourPanel*>(registry.find(ColourPanel::kName));
  }
  // The "shows" dictionary of the written panel state, or an empty one when there is none.
  plist::Dictionary panel_shows() const {
    const plist::Dictionary state =
        test_support::read_state_file(render.file("colour-panel.state"));
    const plist::Dictionary* shows = test_support::dictionary_at(state, "shows");
    return shows ? *shows : plist::Dictionary{};
  }
};

// Clicking the text well creates, shows and opens the panel for that well. Answering 255 128 0
// gives "ff8000", since 128 is 0x80. The answer reaches only the active well, its action, and the
// panel's three shown components.
TEST(ColourPanelTest, AClickedWellOpensThePanelAndTakesTheColourAnswered) {
  Wells wells;
  EXPECT_EQ(wells.panel(), nullptr) << "made only when first needed";
  ASSERT_EQ(wells.registry.perform("click prefs text"), "ok");
  ASSERT_TRUE(wells.text->is_active());
  ColourPanel* panel = wells.panel();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->is_visible());
  EXPECT_TRUE(panel->is_open());
  EXPECT_EQ(panel->active_well(), wells.text);
  EXPECT_EQ(test_support::string_at(wells.panel_shows(), "colour"), "ffffff");
  EXPECT_EQ(test_support::string_at(wells.panel_shows(), "active_well"), "text");

  EXPECT_EQ(wells.registry.perform("answer colour 255 128 0"), "ok");
  EXPECT_EQ(wells.acted, std::vector<std::string>{"text ff8000"});
  EXPECT_EQ(hex_rgb(wells.text->colour()), "ff8000");
  EXPECT_EQ(hex_rgb(wells.back->colour()), "000000") << "the other well keeps its colour";
  const plist::Dictionary shows = wells.panel_shows();
  EXPECT_EQ(test_support::string_at(shows, "colour"), "ff8000");
  const plist::Array* components = test_support::array_at(shows, "components");
  ASSERT_TRUE(components && components->size() == 3);
  EXPECT_EQ((*components)[1].integer_value(), 128);
  const plist::Dictionary described = test_support::described(*wells.text);
  EXPECT_EQ(test_support::string_at(described, "kind"), "colourwell");
  EXPECT_EQ(test_support::string_at(described, "colour"), "ff8000");
  EXPECT_EQ(test_support::bool_at(described, "active"), true);
}

// Activating another well moves the panel to it and its colour. Clicking the active well again
// releases it, and then an answer is refused with no action run.
TEST(ColourPanelTest, ActivatingAnotherWellOrClickingAgainLetsTheFirstGo) {
  Wells wells;
  ASSERT_EQ(wells.registry.perform("click prefs text"), "ok");
  ASSERT_EQ(wells.registry.perform("click prefs back"), "ok");
  EXPECT_FALSE(wells.text->is_active());
  EXPECT_TRUE(wells.back->is_active());
  EXPECT_EQ(test_support::string_at(wells.panel_shows(), "colour"), "000000")
      << "the panel shows the new well's colour";
  EXPECT_EQ(wells.registry.perform("answer colour 0 0 255"), "ok");
  EXPECT_EQ(wells.acted, std::vector<std::string>{"back 0000ff"});

  ASSERT_EQ(wells.registry.perform("click prefs back"), "ok");
  EXPECT_FALSE(wells.back->is_active());
  EXPECT_EQ(wells.panel()->active_well(), nullptr);
  EXPECT_EQ(wells.registry.perform("answer colour 1 2 3"),
            "error: the colour panel has no colour well or target");
  EXPECT_EQ(wells.acted.size(), 1u);

  // A disabled well is clicked but does not activate.
  wells.text->set_enabled(false);
  ASSERT_EQ(wells.registry.perform("click prefs text"), "ok");
  EXPECT_FALSE(wells.text->is_active()) << "a disabled well does not activate";
}

// Each refused answer leaves both wells at white and black and logs no action. No panel yet, or
// one closed, gives "no colour panel is open". A removed active well gives "no colour well or
// target". A component over 255, or only two components, gives the format error.
TEST(ColourPanelTest, AnswersWithoutAnOpenPanelOrInTheWrongFormAreRefused) {
  struct Case {
    const char* what;
    void (*setup)(Wells&);
    const char* answer;
    const char* reply;
  };
  const Case cases[] = {
      {"no panel yet", [](Wells&) {}, "answer colour 1 2 3", "error: no colour panel is open"},
      {"the panel closed by its close button",
       [](Wells& w) {
         w.text->activate();
         EXPECT_EQ(w.registry.perform("close colour-panel"), "ok");
         EXPECT_FALSE(w.text->is_active()) << "closing lets the well go";
       },
       "answer colour 1 2 3", "error: no colour panel is open"},
      {"the active well destroyed",
       [](Wells& w) {
         w.text->activate();
         w.window->content_view()->remove_subview(*w.text);
         // Cleared so that the check after the case skips the removed well.
         w.text = nullptr;
       },
       "answer colour 1 2 3", "error: the colour panel has no colour well or target"},
      {"a component above 255", [](Wells& w) { w.back->activate(); }, "answer colour 256 0 0",
       "error: a colour is answered by three whole numbers from 0 to 255"},
      {"two components", [](Wells& w) { w.back->activate(); }, "answer colour 1 2",
       "error: a colour is answered by three whole numbers from 0 to 255"},
  };
  for (const Case& c : cases) {
    Wells wells;
    c.setup(wells);
    EXPECT_EQ(wells.registry.perform(c.answer), c.reply) << c.what;
    EXPECT_TRUE(wells.acted.empty()) << c.what;
    if (wells.text) EXPECT_EQ(hex_rgb(wells.text->colour()), "ffffff") << c.what;
    EXPECT_EQ(hex_rgb(wells.back->colour()), "000000") << c.what;
  }

  // Refused, not queued: a panel opened later never sees it.
  Wells wells;
  // Refused before any panel exists. Activating a well afterwards neither applies the answer nor
  // finds it among the registry's queued answers.
  EXPECT_EQ(wells.registry.perform("answer colour 9 9 9"), "error: no colour panel is open");
  wells.text->activate();
  EXPECT_EQ(hex_rgb(wells.text->colour()), "ffffff");
  EXPECT_EQ(wells.registry.answers().queued("colour"), 0u);
}

// shared() returns the same panel for the same registry and program. With no active well, 18 52 86
// (0x12, 0x34, 0x56) reaches the target as "123456".
TEST(ColourPanelTest, WithNoWellActiveTheAnswerGoesToThePanelsTarget) {
  Wells wells;
  ColourPanel& panel = ColourPanel::shared(wells.registry, "TestProgram");
  EXPECT_EQ(&ColourPanel::shared(wells.registry, "TestProgram"), &panel) << "one per program";
  std::vector<std::string> told;
  const ColourPanel::Target target =
      panel.set_target([&](ColourPanel& sender) { told.push_back(hex_rgb(sender.colour())); });
  panel.open();
  EXPECT_EQ(wells.registry.perform("answer colour 18 52 86"), "ok");
  EXPECT_EQ(told, std::vector<std::string>{"123456"});
  EXPECT_TRUE(wells.acted.empty());
}

TEST(ColourPanelTest, HexDigitsClampEachComponent) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    gfx::Colour colour;
    const char* hex;
  } cases[] = {
      {{1, 0.5, 0}, "ff8000"},       {{1.2, -0.1, 0.5}, "ff0080"},
      {{nan, 2, -5}, "00ff00"},      {{0.0039, 0.0021, 1}, "0101ff"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex_rgb(c.colour), c.hex) << c.hex;
}

TEST(ColourPanelTest, TheWellAndThePanelDrawTheColour) {
  Wells wells;
  wells.text->set_colour(gfx::Colour{1, 0, 0, 1});
  auto picture = wells.window->render();
  ASSERT_TRUE(picture);
  // The middle of "text": window (42, 112) is pixel (42, 87).
  EXPECT_EQ(picture->pixel(42, 87), (gfx::Pixel{255, 0, 0, 255}));
  // One point inside the well's left edge at x 20, where an active well's ring is expected.
  const gfx::Pixel ring_before = picture->pixel(21, 87);

  wells.text->activate();
  picture = wells.window->render();
  ASSERT_TRUE(picture);
  const gfx::Pixel ring = picture->pixel(21, 87);
  EXPECT_NE(ring, ring_before) << "an active well wears a ring";
  EXPECT_GT(ring.blue, ring.red);

  ASSERT_EQ(wells.registry.perform("answer colour 0 255 0"), "ok");
  auto panel_picture = wells.panel()->render();
  ASSERT_TRUE(panel_picture);
  // The swatch's middle: window (120, 70) of the 214-point-high panel.
  EXPECT_EQ(panel_picture->pixel(120, 213 - 70), (gfx::Pixel{0, 255, 0, 255}));
}

// The palette has 32 colours in 8 columns by 4 rows. The second cell of the third row from the top
// is index 2 × 8 + 1 = 17, and a down and up there sets the active well's colour.
TEST(ColourPanelTest, APaletteClickOrATypedColourGoesToTheActiveWell) {
  Wells wells;
  ASSERT_EQ(wells.registry.perform("click prefs text"), "ok");
  ColourPanel* panel = wells.panel();
  ASSERT_TRUE(panel);
  const plist::Dictionary palette = test_support::described(*panel->find_view("palette"));
  const std::vector<std::string> colours =
      test_support::strings(test_support::array_at(palette, "colours"));
  ASSERT_EQ(colours.size(), 32u);
  // The second cell of the third row, from the top left.
  const View& view = *panel->find_view("palette");
  const double width = view.frame().width / 8, height = view.frame().height / 4;
  // y grows upward, so the third row's middle lies 2.5 row heights below the palette's top edge.
  const Point at = view.convert_to_window(
      Point{1.5 * width, view.frame().height - 2.5 * height});
  const std::string where = " colour-panel " + std::to_string(at.x) + " " + std::to_string(at.y);
  EXPECT_EQ(wells.registry.perform("down" + where), "ok");
  EXPECT_EQ(wells.registry.perform("up" + where), "ok");
  EXPECT_EQ(wells.acted, std::vector<std::string>{"text " + colours[17]});
  EXPECT_EQ(colours[17], "ff8000");

  // Accepted input is six hex digits with an optional "#" in either case, or three decimal
  // components separated by spaces or a comma; 12 34 56 gives 0c2238. Five digits, a component
  // over 255 or a colour name run no action and leave the well unchanged.
  const struct {
    const char* typed;
    const char* hex;  // the well's colour after
    bool acted;
  } typed[] = {
      {"#336699\r", "336699", true}, {"A0b1C2\r", "a0b1c2", true},
      {"12 34 56\r", "0c2238", true}, {"255, 0, 128\r", "ff0080", true},
      {"#12345\r", "ff0080", false}, {"256 0 0\r", "ff0080", false},
      {"red\r", "ff0080", false},
  };
  // Starts at 1 for the palette click's action.
  std::size_t actions = 1;
  for (const auto& c : typed) {
    EXPECT_EQ(wells.registry.perform("click colour-panel hex"), "ok") << c.typed;
    EXPECT_EQ(wells.registry.perform("keycode colour-panel 0 command"), "ok") << c.typed;
    EXPECT_EQ(wells.registry.perform(std::string("key colour-panel ") + c.typed), "ok") << c.typed;
    if (c.acted) ++actions;
    EXPECT_EQ(wells.acted.size(), actions) << c.typed;
    EXPECT_EQ(hex_rgb(wells.text->colour()), c.hex) << c.typed;
    // Each time, the field ends up showing "#" and the well's current colour, whether or not the
    // typed text was accepted.
    EXPECT_EQ(static_cast<TextField*>(panel->find_view("hex"))->text(), std::string("#") + c.hex)
        << c.typed << ": what cannot be read gives way to the colour shown";
  }
}

}  // namespace
}  // namespace platform::ui
