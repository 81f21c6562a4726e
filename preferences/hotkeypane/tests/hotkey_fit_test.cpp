// The menu shortcut pane shows its texts whole: the command names beside the fields, the
// longest shortcuts a field can hold, a field recording with every modifier held, and the pane
// in the staged preferences program under the toolbar of every staged pane.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/plist.h"
#include "platform/ui/clipped_views.h"
#include "preferences/hotkeypane/tests/hotkey_fixture.h"
#include "preferences/panekit/testing/window_fit.h"

namespace hotkeypane_test {
namespace {

using HotkeyFitTest = HotkeyPaneTest;

TEST_F(HotkeyFitTest, TheCommandsAndTheirShortcutsShowWhole) {
  struct Case {
    const char* name;
    std::optional<std::string> setting;
    std::string longest_shown;
  };
  // Every modifier with the space bar is the longest a field shows.
  const Case cases[] = {
      {"the built-in shortcuts", std::nullopt, "⇧⌃ S"},
      {"every modifier and the space bar", "1111 |1111 |1111 |1111 |1111 |1111 |1111 ",
       std::string("⇧⌃ ⌥ ⌘") + kSpace},
      {"every modifier and a wide letter", "1111W|1111M|1111W|1111M|1111W|1111M|1111W",
       "⇧⌃ ⌥ ⌘W"},
      {"no shortcuts", "00000|00000|00000|00000|00000|00000|00000", kNone},
  };
  for (const Case& c : cases) {
    load(std::nullopt);
    load(c.setting);
    EXPECT_EQ(shown(1), c.longest_shown) << c.name;
    panekit_test::expect_texts_whole(*window_, c.name, /*whole_texts=*/true);
  }
}

TEST_F(HotkeyFitTest, AFieldRecordingShowsItsPromptAndEveryModifierWhole) {
  load("1111 |1111 |1111 |1111 |1111 |1111 |1111 ");
  double_click(7);
  EXPECT_EQ(shown(7), kPressKey);
  panekit_test::expect_texts_whole(*window_, "the prompt", /*whole_texts=*/true);
  ok("flags Preferences control+option+shift+command");
  EXPECT_EQ(shown(7), "⇧⌃ ⌥ ⌘");
  panekit_test::expect_texts_whole(*window_, "every modifier held", /*whole_texts=*/true);
}

// A field too narrow for its shortcut says so: the check sees what the field draws.
TEST_F(HotkeyFitTest, AFieldNarrowerThanItsShortcutIsCut) {
  load("1111 |00000|00000|00000|00000|00000|00000");
  platform::ui::Rect narrow = field(1)->frame();
  narrow.width = 40;
  field(1)->set_frame(narrow);
  const auto cut = platform::ui::clipped_views(panekit_test::displayed_state(*window_));
  ASSERT_EQ(cut.size(), 1u) << platform::ui::describe(cut);
  EXPECT_NE(cut[0].path.find("hotkey1"), std::string::npos) << cut[0].path;
}

}  // namespace
}  // namespace hotkeypane_test
