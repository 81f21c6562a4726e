/*
 * Checks the shared font panel. A test opens it on a family and size, then sends "answer font
 * <family> <size>", clicks or keys through the registry. It then checks what the panel tells its
 * target callback and what it writes to its state file. Fonts wires a fresh registry, that
 * registry's panel and a target that appends each (family, size) to a vector; the kept Target
 * handle is what keeps that target reachable. Refused answers leave both the target and the shown
 * font as they were.
 */
#include "platform/ui/font_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/table_view.h"

#include "platform/ui/tests/view_test_support.h"
#include "platform/ui/tests/window_test_support.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

// One call to the target, compared field by field through the defaulted ==.
struct Told {
  std::string family;
  double size;
  bool operator==(const Told&) const = default;
};

// The program's font panel, not yet opened, with a target that logs what it is told.
struct Fonts {
  test_support::RenderDir render;
  WindowRegistry registry;
  FontPanel& panel = FontPanel::shared(registry, "TestProgram");
  std::vector<Told> told;
  // The handle returned by set_target. Resetting it, or replacing it with set_target(nullptr)'s
  // result, leaves the panel with no target.
  FontPanel::Target target;

  Fonts() {
    // The lambda captures this, so a Fonts must stay where it was built; each loop iteration
    // builds its own.
    target = panel.set_target([this](FontPanel&, const std::string& family, double size) {
      told.push_back({family, size});
    });
  }
  // Reads the "shows" dictionary from font-panel.state in the render folder, or returns an empty
  // dictionary when that key is absent.
  plist::Dictionary shows() const {
    const plist::Dictionary state = test_support::read_state_file(render.file("font-panel.state"));
    const plist::Dictionary* shows = test_support::dictionary_at(state, "shows");
    return shows ? *shows : plist::Dictionary{};
  }
};

TEST(FontPanelTest, OpenedShowingAFontItTakesFamiliesFontconfigListsOrAnAliasStandsFor) {
  const struct {
    const char* answer;
    const char* family;
    double size;
  } accepted[] = {
      {"answer font WenQuanYi\\ Micro\\ Hei 72", "WenQuanYi Micro Hei", 72},
      {"answer font DejaVu\\ Sans 10.5", "DejaVu Sans", 10.5},
      {"answer font 文泉驿微米黑 14", "文泉驿微米黑", 14},
      {"answer font STHeiti 18", "STHeiti", 18},
      {"answer font Monaco 12", "Monaco", 12},
  };
  for (const auto& c : accepted) {
    Fonts fonts;
    // Every case starts from the same shown font, so a changed family proves that the answer took.
    fonts.panel.open_showing("Hiragino Sans GB", 16);
    EXPECT_TRUE(fonts.panel.is_visible());
    EXPECT_EQ(test_support::string_at(fonts.shows(), "family"), "Hiragino Sans GB");
    EXPECT_EQ(fonts.shows().find("size")->real_value(), 16);

    EXPECT_EQ(fonts.registry.perform(c.answer), "ok") << c.answer;
    EXPECT_EQ(fonts.told, (std::vector<Told>{{c.family, c.size}})) << c.answer;
    EXPECT_EQ(fonts.panel.family(), c.family);
    EXPECT_EQ(test_support::string_at(fonts.shows(), "family"), c.family) << c.answer;
    EXPECT_EQ(fonts.shows().find("size")->real_value(), c.size) << c.answer;
  }
}

TEST(FontPanelTest, UnknownFamiliesAClosedPanelAndNoTargetAreToldToTheSender) {
  struct Case {
    const char* what;
    bool open;
    bool target;
    const char* answer;
    const char* reply;
  };
  const Case cases[] = {
      {"unknown family", true, true, "answer font No\\ Such\\ Family 12",
       "error: no installed font family \"No Such Family\""},
      {"names compare exactly", true, true, "answer font dejavu\\ sans 12",
       "error: no installed font family \"dejavu sans\""},
      {"size out of range", true, true, "answer font DejaVu\\ Sans 0",
       "error: a font is answered by a family and a size above 0 up to 1000"},
      {"not open", false, true, "answer font DejaVu\\ Sans 12", "error: no font panel is open"},
      {"no target", true, false, "answer font DejaVu\\ Sans 12",
       "error: the font panel has no target"},
  };
  for (const Case& c : cases) {
    Fonts fonts;
    if (!c.target) fonts.target = fonts.panel.set_target(nullptr);
    if (c.open) fonts.panel.open_showing("Hei", 13);
    // Each reply names the rule broken. Size 0 falls outside the range above 0 up to 1000, and the
    // family lookup is case-sensitive, so "dejavu sans" is unknown.
    EXPECT_EQ(fonts.registry.perform(c.answer), c.reply) << c.what;
    // No refused case tells the target anything.
    EXPECT_TRUE(fonts.told.empty()) << c.what;
    if (c.open) EXPECT_EQ(fonts.panel.family(), "Hei") << c.what << ": the shown font stays";
  }

  Fonts closed;
  closed.panel.open_showing("Hei", 13);
  // Closing through the registry makes answers fail the same way as a panel never opened.
  EXPECT_EQ(closed.registry.perform("close font-panel"), "ok");
  EXPECT_FALSE(closed.panel.is_open());
  EXPECT_EQ(closed.registry.perform("answer font Hei 13"), "error: no font panel is open");
}

// The program keeps its panel longer than the window that set the target: once that handle
// goes, the target is never told and the sender hears there is none.
TEST(FontPanelTest, ATargetWhoseHandleWentIsNeverTold) {
  Fonts fonts;
  fonts.panel.open_showing("Hei", 13);
  ASSERT_EQ(fonts.registry.perform("answer font DejaVu\\ Sans 12"), "ok");
  ASSERT_EQ(fonts.told.size(), 1u);
  // Dropping the handle is enough: the panel stays open and keeps its shown font, yet the next
  // answer is refused.
  fonts.target.reset();
  EXPECT_EQ(fonts.registry.perform("answer font DejaVu\\ Sans 14"), "error: the font panel has no target");
  EXPECT_EQ(fonts.told.size(), 1u);
}

TEST(FontPanelTest, ItDrawsTheNameAndASampleInTheFont) {
  Fonts fonts;
  fonts.panel.open_showing("Hei", 13);
  // Opens the panel at the given size, renders it and counts dark pixels (red+green+blue below
  // 300) in the sample area. Returns 0 when rendering fails.
  auto count_dark = [&](int size) {
    fonts.panel.open_showing("Hei", size);
    auto picture = fonts.panel.render();
    EXPECT_TRUE(picture);
    int dark = 0;
    if (!picture) return dark;
    // The sample box: window y 10..84, at the panel's foot.
    const int height = picture->height();
    // Picture rows run top-down while window y runs up from the foot. So rows height-83 to
    // height-12 cover window y 82 down to 11, inside the box's 10..84.
    for (int y = height - 83; y < height - 11; ++y) {
      for (int x = 12; x < 348; ++x) {
        const gfx::Pixel p = picture->pixel(x, y);
        if (p.red + p.green + p.blue < 300) ++dark;
      }
    }
    return dark;
  };
  const int small = count_dark(10);
  const int large = count_dark(30);
  EXPECT_GT(small, 20);
  // Tripling the size from 10 to 30 should more than double the dark area.
  EXPECT_GT(large, 2 * small) << "the sample grows with the size";
}

TEST(FontPanelTest, AFamilyClickedInTheListOrASizeTypedIsToldToTheTarget) {
  Fonts fonts;
  fonts.panel.open_showing("STHeiti", 16);
  auto* list = dynamic_cast<TableView*>(fonts.panel.find_view("families"));
  ASSERT_NE(list, nullptr);
  const std::vector<std::string> families = installed_font_families();
  // Gives a family's row in the installed list, or -1 when fontconfig does not list it.
  const auto row_of = [&](const std::string& family) {
    const auto found = std::find(families.begin(), families.end(), family);
    return found == families.end() ? -1 : static_cast<int>(found - families.begin());
  };
  ASSERT_GE(row_of("DejaVu Sans"), 0) << "fontconfig lists the installed families";
  EXPECT_EQ(list->number_of_rows(), static_cast<int>(families.size()));
  // Opened on STHeiti, the list selects the WenQuanYi Micro Hei row rather than a row of its own.
  EXPECT_EQ(list->selected_row(), row_of("WenQuanYi Micro Hei")) << "an alias shows its stand-in";

  const int row = row_of("DejaVu Sans");
  list->scroll_row_to_visible(row);
  const std::optional<Rect> cell = list->frame_of_row(row);
  ASSERT_TRUE(cell.has_value());
  // The row is scrolled into view first so its frame is on screen. The point is 20 in from the
  // row's left edge at mid height, in window coordinates for the "down"/"up" commands.
  const Point at = list->convert_to_window(Point{cell->x + 20, cell->y + cell->height / 2});
  const std::string where = " font-panel " + std::to_string(at.x) + " " + std::to_string(at.y);
  EXPECT_EQ(fonts.registry.perform("down" + where), "ok");
  EXPECT_EQ(fonts.registry.perform("up" + where), "ok");
  // The click keeps the shown size, 16, and changes only the family.
  EXPECT_EQ(fonts.told, (std::vector<Told>{{"DejaVu Sans", 16}}));
  EXPECT_EQ(test_support::string_at(fonts.shows(), "family"), "DejaVu Sans");

  const struct {
    const char* typed;
    std::vector<Told> told;
    const char* shown;
  } sizes[] = {
      {"20\r", {{"DejaVu Sans", 16}, {"DejaVu Sans", 20}}, "20"},
      {"0\r", {{"DejaVu Sans", 16}, {"DejaVu Sans", 20}}, "20"},
      {"big\r", {{"DejaVu Sans", 16}, {"DejaVu Sans", 20}}, "20"},
      {"9.5\r", {{"DejaVu Sans", 16}, {"DejaVu Sans", 20}, {"DejaVu Sans", 9.5}}, "9.5"},
  };
  // told accumulates across rows. "0" and "big" add nothing and the field falls back to "20", the
  // last size told; "9.5" is told as 9.5.
  for (const auto& c : sizes) {
    // A click puts the caret where it falls; Command-A takes the whole size to type over.
    EXPECT_EQ(fonts.registry.perform("click font-panel size"), "ok");
    EXPECT_EQ(fonts.registry.perform("keycode font-panel 0 command"), "ok");
    EXPECT_EQ(fonts.registry.perform(std::string("key font-panel ") + c.typed), "ok") << c.typed;
    EXPECT_EQ(fonts.told, c.told) << c.typed;
    // The field is read after Return to see the value it settles on.
    EXPECT_EQ(static_cast<TextField*>(fonts.panel.find_view("size"))->text(), c.shown) << c.typed;
  }
}

}  // namespace
}  // namespace platform::ui
