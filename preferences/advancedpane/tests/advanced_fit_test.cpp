// The advanced pane shows its texts whole: its boxes and buttons on and off, the page key
// alerts, the silent list sheet with long application paths, the open panel it asks from and
// its refusal naming them, the punctuation map sheet with its error alerts, and the pane in the
// staged preferences program under the toolbar of every staged pane.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/plist.h"
#include "platform/ui/clipped_views.h"
#include "preferences/advancedpane/tests/advanced_fixture.h"
#include "preferences/panekit/testing/window_fit.h"

namespace advpane_test {
namespace {

using panekit_test::expect_texts_whole;

class AdvancedFitTest : public AdvancedPaneTest {
 protected:
  // Every text a person reads in full: nothing cut, nothing shortened.
  void expect_whole(const std::string& window_name, const std::string& what) {
    expect_whole(window(window_name), what);
  }
  void expect_whole(platform::ui::Window* shown, const std::string& what) {
    ASSERT_NE(shown, nullptr) << what;
    expect_texts_whole(*shown, what, /*whole_texts=*/true);
  }
};

TEST_F(AdvancedFitTest, TheBoxesAndButtonsShowWholeOnAndOff) {
  for (const bool on : {false, true}) {
    Dictionary prefs;
    for (const char* key : {"CloseSuggestionTip", "KeepSilent", "CounterSilentList",
                            "HideTraditionalTip", "IgnoreInline", "SupportNonUnicode",
                            "AutoSwitchBack", "AssignSpaces", "PunctConfirm", "KeepWindowState",
                            "HideDPDisplay"}) {
      prefs.set(key, Value(on));
    }
    prefs.set("PageUpMask", Value(on ? 15 : 1));
    prefs.set("PageDownMask", Value(on ? 15 : 8));
    load(prefs);
    expect_whole(window_.get(), on ? "every box on" : "every box off");
  }
}

TEST_F(AdvancedFitTest, ThePageKeyAlertsShowWhole) {
  for (const char* prefix : {"pgup", "pgdn"}) {
    Dictionary prefs;
    prefs.set("PageUpMask", Value(2));
    prefs.set("PageDownMask", Value(2));
    load(prefs);
    box(std::string(prefix) + "2")->perform_click();
    ASSERT_NE(alert("PageKeyInfo"), nullptr) << prefix;
    expect_whole("PageKeyInfo", std::string("the last key of ") + prefix);
    expect_whole(window_.get(), std::string("the pane under the alert of ") + prefix);
    ASSERT_TRUE(click_in("PageKeyInfo", "BUTTON_OK"));
    ASSERT_TRUE(run_until([&] { return window_->attached_sheet() == nullptr; }));
  }
}

TEST_F(AdvancedFitTest, TheSilentListItsOpenPanelAndItsRefusalShowWhole) {
  const fs::path mail = make_app("Mail.app");
  const fs::path long_name =
      make_app("Applications For Writing/Utilities/An Editor With A Rather Long Name.app");
  const fs::path barred = make_app("Projects|Drafts/Pipe Dreams And Other Tools.app");
  const fs::path barred_too = make_app("Projects|Drafts/Another Tool Whose Folder Holds A Bar.app");
  Dictionary prefs;
  prefs.set("KeepSilent", Value(true));
  load(prefs);
  ASSERT_TRUE(click("customizeSilentListButton"));
  ASSERT_TRUE(is_sheet_open(kSilentPanel));
  expect_whole(kSilentPanel, "an empty silent list");

  choose_apps({mail, long_name, barred, barred_too});
  ASSERT_EQ(column_of(*table_in(kSilentPanel, "silentList"), "APPNAME").size(), 2u);
  expect_whole(kSilentPanel, "long application paths");
  ASSERT_NE(alert("SilentListError"), nullptr);
  expect_whole("SilentListError", "two refused paths");
  // The sheet widened for the long path, and is back to its own width without it.
  EXPECT_GT(window(kSilentPanel)->frame().width, 420);
  click_cell(kSilentPanel, *table_in(kSilentPanel, "silentList"), "APPNAME", 1);
  ASSERT_TRUE(click_in(kSilentPanel, "removeAppFromSilentList"));
  EXPECT_EQ(window(kSilentPanel)->frame().width, 420);
  expect_whole(kSilentPanel, "the long path removed");

  // The open panel, waiting for an answer.
  ASSERT_TRUE(click_in(kSilentPanel, "addAppToSilentList"));
  ASSERT_TRUE(run_until([&] {
    auto* panel = window("AddAppOpenPanel");
    return panel != nullptr && panel->is_visible();
  }));
  expect_whole("AddAppOpenPanel", "the open panel");
  ASSERT_EQ(command("answer open-panel cancel"), "ok");
}

TEST_F(AdvancedFitTest, ThePunctuationMapAndItsAlertsShowWhole) {
  load(Dictionary());
  ASSERT_TRUE(click("modifyKeyMap"));
  ASSERT_TRUE(is_sheet_open(kKeyPanel));
  expect_whole(kKeyPanel, "the built-in map");

  TableView* keys = table_in(kKeyPanel, "keyList");
  const std::vector<std::string> all = column_of(*keys, "Key");
  const auto row_of = [&](const std::string& key) {
    return static_cast<int>(std::find(all.begin(), all.end(), key) - all.begin());
  };
  // Refused values: one character too many, and one form of a pair.
  struct Case {
    const char* key;
    const char* typed;
    const char* message;
  };
  for (const Case& c : {Case{".", "。。。", "ERROR_MAPKEY_LENGTH"},
                        Case{"<", "《", "ERROR_MAPKEY_LENGTH2"}}) {
    click_cell(kKeyPanel, *keys, "Value", row_of(c.key));
    click_cell(kKeyPanel, *keys, "Value", row_of(c.key), 2);
    ASSERT_TRUE(keys->is_editing()) << c.key;
    expect_whole(kKeyPanel, std::string("editing ") + c.key);
    type_in(kKeyPanel, std::string(c.typed) + "\r");
    ASSERT_NE(alert("KeyMapError"), nullptr) << c.key;
    EXPECT_EQ(alert("KeyMapError")->informative_text(), pane_text(c.message));
    expect_whole("KeyMapError", c.message);
    keys->end_editing(false);
  }
  // An accepted edit frees Save; a folder where the file goes makes it fail.
  click_cell(kKeyPanel, *keys, "Value", row_of(","));
  click_cell(kKeyPanel, *keys, "Value", row_of(","), 2);
  type_in(kKeyPanel, "、\r");
  fs::create_directories(punct_def() / "in the way");
  ASSERT_TRUE(click_in(kKeyPanel, "saveKeyMap"));
  EXPECT_EQ(alert("KeyMapError")->informative_text(), pane_text("ERROR_SAVE_MAPKEY"));
  expect_whole("KeyMapError", "ERROR_SAVE_MAPKEY");
}

}  // namespace
}  // namespace advpane_test
