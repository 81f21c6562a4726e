// The candidate appearance pane shows its texts whole: the controls with the longest font name
// at the largest size, the preview at every count, the scheme panel with the user's schemes, its
// error alert, the font and colour panels it opens, and the pane in the staged preferences
// program under the toolbar of every staged pane. Only the preview's sample line may lose its
// middle to an ellipsis, when the bar stops growing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/plist.h"
#include "platform/ui/clipped_views.h"
#include "preferences/palettepane/tests/palette_fixture.h"
#include "preferences/panekit/testing/window_fit.h"

namespace palettepane_test {
namespace {

// The longest family name fontconfig lists here, at the largest size the pane keeps.
constexpr const char* kLongestFamily = "WenQuanYi Micro Hei Mono";
constexpr int kLargestSize = 48;

class PaletteFitTest : public PalettePaneTest {
 protected:
  static Dictionary largest(int candidates, bool show_page) {
    Dictionary prefs;
    prefs.set("FontName", Value(kLongestFamily));
    prefs.set("FontSize", Value(kLargestSize));
    prefs.set("CandidateNumber", Value(candidates));
    prefs.set("ShowPage", Value(show_page));
    prefs.set("ApplyHotKeySelection", Value(true));
    prefs.set("SelectionHotKey", Value(3));
    return prefs;
  }

  // Nothing in the pane's window is cut, and only the preview's line may be shortened.
  void expect_pane_whole(const std::string& what) {
    const platform::plist::Value state = panekit_test::displayed_state(*window_);
    const auto clipped = platform::ui::clipped_views(state);
    EXPECT_TRUE(clipped.empty()) << what << ":\n" << platform::ui::describe(clipped);
    for (const auto& view : platform::ui::clipped_views(state, /*include_truncated=*/true)) {
      EXPECT_NE(view.path.find("previewer"), std::string::npos)
          << what << ": " << view.path << " shortened to fit: " << view.text;
    }
  }
  bool preview_truncated() const {
    const Dictionary shows = preview_state();
    const Value* truncated = shows.find("truncated");
    return truncated != nullptr && truncated->bool_value().value_or(false);
  }
};

TEST_F(PaletteFitTest, TheDefaultsShowWhole) {
  load({});
  expect_pane_whole("the defaults");
  EXPECT_FALSE(preview_truncated());
}

TEST_F(PaletteFitTest, TheLongestFontAtTheLargestSizeShowsWholeAtEveryCount) {
  for (const bool show_page : {false, true}) {
    for (int candidates = 3; candidates <= 9; ++candidates) {
      load(largest(candidates, show_page));
      expect_pane_whole(std::to_string(candidates) + (show_page ? " with pages" : " arrows"));
    }
  }
  // Nine at the largest size are wider than the widest bar: they lose their middle to an
  // ellipsis; at the default size they fit.
  load(largest(9, true));
  EXPECT_TRUE(preview_truncated());
  Dictionary small;
  small.set("CandidateNumber", Value(9));
  small.set("ShowPage", Value(true));
  load(small);
  EXPECT_FALSE(preview_truncated());
}

TEST_F(PaletteFitTest, TheSchemePanelAndItsAlertShowWhole) {
  load({});
  ASSERT_TRUE(click("customizeScheme"));
  platform::ui::Window* panel = scheme_panel();
  ASSERT_NE(panel, nullptr);
  panekit_test::expect_texts_whole(*panel, "a built-in scheme", /*whole_texts=*/true);

  ASSERT_TRUE(click_in("ColorSchemePanel", "addScheme"));
  panekit_test::expect_texts_whole(*panel, "a new scheme's name in editing", true);
  // A built-in name is refused with an alert.
  type_in_panel("Paper\r");
  platform::ui::Window* alert = window("PaletteError");
  ASSERT_NE(alert, nullptr);
  panekit_test::expect_texts_whole(*alert, "the name taken", true);
  type_in_panel("Evening Blue\r");
  panekit_test::expect_texts_whole(*panel, "a user's scheme", true);
  expect_pane_whole("a user's scheme chosen");
}

TEST_F(PaletteFitTest, TheAlertOnAnUnreadableSchemesFileShowsWhole) {
  // Deep in folders, so the path is long enough to wrap.
  const std::string deep_folder = "a folder with a rather long name to make the path wrap";
  const fs::path home = temp_.path() / deep_folder / deep_folder / "home";
  panekit_test::write_file(home / "Library/KEP/scheme.plist", "<plist version=\"1.0\"><array>");
  stop_pane();
  start_pane(KEP_PALETTE_PANE_BUNDLE);
  // The pane reads the user's schemes from this home when its view is made.
  home_env_.emplace("HOME", home.string());
  show_in_window("Preferences", 420);
  load({});
  platform::ui::Window* alert = window("PaletteError");
  ASSERT_NE(alert, nullptr);
  const platform::plist::Value state = panekit_test::displayed_state(*alert);
  const auto clipped = platform::ui::clipped_views(state);
  EXPECT_TRUE(clipped.empty()) << platform::ui::describe(clipped);
  panekit_test::expect_texts_whole(*alert, "the schemes file unreadable", /*whole_texts=*/true);
}

TEST_F(PaletteFitTest, TheFontAndColourPanelsShowWhole) {
  load({});
  ASSERT_TRUE(click("chooseFont"));
  platform::ui::Window* fonts = window("font-panel");
  ASSERT_NE(fonts, nullptr);
  panekit_test::expect_texts_whole(*fonts, "the font panel");

  ASSERT_TRUE(click("customizeScheme"));
  ASSERT_TRUE(click_in("ColorSchemePanel", "addScheme"));
  type_in_panel("Orange\r");
  ASSERT_EQ(command("click ColorSchemePanel foregroundColor"), "ok");
  platform::ui::Window* colours = window("colour-panel");
  ASSERT_NE(colours, nullptr);
  panekit_test::expect_texts_whole(*colours, "the colour panel");
}

}  // namespace
}  // namespace palettepane_test
