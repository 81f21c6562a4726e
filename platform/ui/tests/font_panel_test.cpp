#include "platform/ui/font_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/tests/view_test_support.h"
#include "platform/ui/tests/window_test_support.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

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
  FontPanel::Target target;

  Fonts() {
    target = panel.set_target([this](FontPanel&, const std::string& family, double size) {
      told.push_back({family, size});
    });
  }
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
    EXPECT_EQ(fonts.registry.perform(c.answer), c.reply) << c.what;
    EXPECT_TRUE(fonts.told.empty()) << c.what;
    if (c.open) EXPECT_EQ(fonts.panel.family(), "Hei") << c.what << ": the shown font stays";
  }

  Fonts closed;
  closed.panel.open_showing("Hei", 13);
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
  fonts.target.reset();
  EXPECT_EQ(fonts.registry.perform("answer font DejaVu\\ Sans 14"), "error: the font panel has no target");
  EXPECT_EQ(fonts.told.size(), 1u);
}

TEST(FontPanelTest, ItDrawsTheNameAndASampleInTheFont) {
  Fonts fonts;
  fonts.panel.open_showing("Hei", 13);
  auto count_dark = [&](int size) {
    fonts.panel.open_showing("Hei", size);
    auto picture = fonts.panel.render();
    EXPECT_TRUE(picture);
    int dark = 0;
    if (!picture) return dark;
    // The sample box: window y 10..84 of the 120-point-high panel.
    for (int y = 120 - 83; y < 120 - 11; ++y) {
      for (int x = 12; x < 308; ++x) {
        const gfx::Pixel p = picture->pixel(x, y);
        if (p.red + p.green + p.blue < 300) ++dark;
      }
    }
    return dark;
  };
  const int small = count_dark(10);
  const int large = count_dark(30);
  EXPECT_GT(small, 20);
  EXPECT_GT(large, 2 * small) << "the sample grows with the size";
}

}  // namespace
}  // namespace platform::ui
