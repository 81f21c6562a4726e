// The staged program with every staged pane: the window under the toolbar of all the panes shows
// each pane's texts whole and is never narrower than its toolbar's items.
#include <algorithm>

#include "platform/ui/clipped_views.h"
#include "preferences/host/tests/staged_program.h"

namespace preferences {
namespace {

using namespace testing_support;

double number(const Dictionary& dict, std::string_view key) {
  const Value* value = dict.find(key);
  return value ? value->real_value().value_or(-1) : -1;
}

const Dictionary& sub(const Dictionary& dict, std::string_view key) {
  static const Dictionary none;
  const Value* value = dict.find(key);
  return value && value->as_dictionary() ? *value->as_dictionary() : none;
}

// The right edge of the toolbar's last item, in the window's points; -1 without items.
double toolbar_items_right(const Dictionary& state) {
  const Value* items = sub(state, "toolbar").find("subviews");
  double right = -1;
  if (!items || !items->as_array()) return right;
  for (const auto& item : *items->as_array()) {
    if (!item.as_dictionary()) continue;
    const Dictionary& frame = sub(*item.as_dictionary(), "frame");
    right = std::max(right, number(frame, "x") + number(frame, "width"));
  }
  return right;
}

using PreferencesFitTest = StagedProgramTest;

TEST_F(PreferencesFitTest, EachOfThePanesShowsWholeUnderTheWholeToolbar) {
  add_staged_panes();
  const pid_t pid = launch();
  ASSERT_TRUE(wait_for_state("visible", "1"));
  for (const std::string pane : {"Candidate", "Fuzzy", "DoublePinyin", "Dictionary", "Skin",
                                 "Hotkey", "CodeTable", "Advanced"}) {
    ASSERT_EQ(control("click Preferences " + pane), "ok") << pane;
    ASSERT_TRUE(wait_for_state("title", pane)) << pane;
    const fs::path file = window_file("Preferences.state");
    std::error_code error;
    const auto state = platform::plist::read_file(file, error);
    ASSERT_TRUE(state && state->as_dictionary()) << error.message();
    const Dictionary& window = *state->as_dictionary();
    const std::vector<std::string> items = toolbar_items(window);
    EXPECT_NE(std::find(items.begin(), items.end(), pane), items.end()) << pane;
    const auto cut = platform::ui::clipped_views(*state, /*include_truncated=*/true);
    EXPECT_TRUE(cut.empty()) << pane << ":\n" << platform::ui::describe(cut);
    const double width = number(sub(window, "frame"), "width");
    EXPECT_GE(width, toolbar_items_right(window)) << pane;
    EXPECT_GT(toolbar_items_right(window), 0) << pane;
  }
  ASSERT_EQ(control("close Preferences"), "ok");
  EXPECT_EQ(exit_status(pid), 0);
}

}  // namespace
}  // namespace preferences
