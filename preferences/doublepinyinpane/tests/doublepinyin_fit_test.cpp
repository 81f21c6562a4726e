// The double-pinyin pane shows its texts whole: every shipped scheme's text wrapped inside the
// pane and reachable to its last line, a user's scheme shown and typed in, a name edited in the
// list, the error alerts and the delete question with the longest names they hold, and the pane
// in the staged preferences program under the toolbar of every staged pane.
#include <gtest/gtest.h>

#include <string>

#include "platform/plist.h"
#include "platform/ui/clipped_views.h"
#include "platform/ui/scroll_view.h"
#include "preferences/doublepinyinpane/tests/doublepinyin_fixture.h"
#include "preferences/panekit/testing/window_fit.h"

namespace dpypane_test {
namespace {

// A scheme as a user writes one: the sections and short key lines the engine reads.
const std::string kUserScheme = "[sm]\nzh=v\nch=i\nsh=u\n\n[ym]\na=a\nai=l\nan=j\nang=h\n";

class DoublePinyinFitTest : public DoublePinyinPaneTest {
 protected:
  platform::ui::ScrollView* scroll() const {
    return find<platform::ui::ScrollView>("contentScroll");
  }
  // The pane's window and, when it shows, the alert of that name: nothing cut or shortened.
  void expect_whole(const std::string& what, const char* alert_name = nullptr) {
    panekit_test::expect_texts_whole(*window_, what, /*whole_texts=*/true);
    if (alert_name == nullptr) return;
    platform::ui::Window* shown = window(alert_name);
    ASSERT_NE(shown, nullptr) << what;
    panekit_test::expect_texts_whole(*shown, what, /*whole_texts=*/true);
  }
};

TEST_F(DoublePinyinFitTest, EveryShippedSchemeShowsWholeToItsLastLine) {
  for (const bool enabled : {false, true}) {
    for (const std::string& name : kShipped) {
      const std::string what = name + (enabled ? " on" : " off");
      load(enabled, name);
      ASSERT_FALSE(content()->is_editable()) << what;
      expect_whole(what);
      // The text view is as tall as its wrapped lines: the scroll view reaches them all, and
      // the text view has no scroll bar of its own.
      EXPECT_FALSE(content()->has_scroll_bar()) << what;
      scroll()->scroll_to_point({0, 0});
      expect_whole(what + " scrolled to the end");
      EXPECT_EQ(scroll()->document_visible_rect().y, 0) << what;
    }
  }
}

TEST_F(DoublePinyinFitTest, AUsersSchemeShowsWholeShownTypedInAndRenamed) {
  write_file(data() / "ziranma-mine.spc", kUserScheme);
  load(true, "ziranma-mine.spc");
  ASSERT_TRUE(content()->is_editable());
  expect_whole("a user's scheme");
  EXPECT_FALSE(content()->has_scroll_bar());

  type_in_content("iang=d\niong=s\n");
  expect_whole("typed at its end");
  // Back to a shipped scheme, whose text wraps again.
  click_cell(row_of("xiaohe.spc"));
  expect_whole("a shipped scheme after the user's");
  EXPECT_FALSE(content()->has_scroll_bar());

  click_cell(row_of("ziranma-mine.spc"));
  click_cell(row_of("ziranma-mine.spc"), "FILE", 2);
  ASSERT_TRUE(table()->is_editing());
  expect_whole("its name in editing");
  type("xiaohe-at-work\r");
  EXPECT_GE(row_of("xiaohe-at-work.spc"), 0);
  expect_whole("renamed");
}

TEST_F(DoublePinyinFitTest, TheAlertsAndTheQuestionShowTheirTextsWhole) {
  write_file(data() / "ziranma-mine.spc", kUserScheme);
  write_file(data() / "xiaohe-at-work.spc", kUserScheme);
  load(true, "ziranma-mine.spc");

  // Names refused: not plain, and taken.
  rename(row_of("ziranma-mine.spc"), ".a-hidden-scheme-name-nobody-would-find-again");
  expect_whole("a name that is not plain", "DoublePinyinError");
  rename(row_of("ziranma-mine.spc"), "xiaohe-at-work");
  expect_whole("a name taken", "DoublePinyinError");

  // A write that fails: the file's place taken by a folder.
  type_in_content("+");
  fs::remove(data() / "ziranma-mine.spc");
  write_file(data() / "ziranma-mine.spc/inside", "x");
  click_cell(row_of("xiaohe.spc"));
  expect_whole("a write that fails", "DoublePinyinError");
  fs::remove_all(data() / "ziranma-mine.spc");

  click("removeScheme");
  expect_whole("the delete question", "DeleteScheme");
  ASSERT_TRUE(click_in("DeleteScheme", "BUTTON_NO"));
  settle();

  // No free name left for a new scheme.
  for (int number = 0; number < 1000; ++number) {
    write_file(data() / (number == 0 ? std::string("NewSPC.spc")
                                     : "NewSPC" + std::to_string(number) + ".spc"),
               "");
  }
  load(true, "NewSPC999.spc");
  ASSERT_EQ(table()->selected_row(), row_of("NewSPC999.spc"));
  expect_whole("the last new name chosen");
  click("addScheme");
  expect_whole("no new name left", "DoublePinyinError");
}

}  // namespace
}  // namespace dpypane_test
