// The double-pinyin pane's list, texts and files, driven by clicks and keys in the preferences
// window (doublepinyin_fixture.h).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bundle.h"
#include "platform/files.h"
#include "platform/runloop.h"
#include "platform/tests/test_support.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/key_event.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "platform/ui/window_registry.h"
#include "preferences/doublepinyinpane/tests/doublepinyin_fixture.h"
#include "preferences/host/pane_protocol.h"
#include "preferences/panekit/testing/pane_fixture.h"

namespace dpypane_test {
namespace {

// The bundle's Info names the principal class and supplies the tool tip; the icon's centre pixel
// must be visible, and the pane has a fixed size.
TEST_F(DoublePinyinPaneTest, TheBundleNamesItsClassAndCarriesItsTipAndIcon) {
  auto bundle = platform::Bundle::at(LoadedBundle::get().path());
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->info().find("NSPrincipalClass")->string_value(), "DoublePinyinController");
  EXPECT_EQ(pane_->paneToolTip(), bundle->info().find("toolTip")->string_value());
  auto icon = pane_->paneIcon();
  ASSERT_TRUE(icon);
  EXPECT_GT(icon->pixel(icon->width() / 2, icon->height() / 2).alpha, 0);
  EXPECT_EQ(pane_->paneName(), "");  // the test program lies in no bundle
  EXPECT_FALSE(pane_->allowsHorizontalResizing());
  EXPECT_FALSE(pane_->allowsVerticalResizing());
}

TEST_F(DoublePinyinPaneTest, ShippedRowsComeFirstInGreyThenTheUsersTopLevelSchemes) {
  // Only mine.spc should become a row: one file sits in a subfolder, one in a nested subfolder,
  // and one has another extension.
  write_file(data() / "mine.spc", "[sm]\nzh=v\n");
  write_file(data() / "Skins/skin.spc", "x");
  write_file(data() / "Dictionary/d/dict.spc", "x");
  write_file(data() / "imkkep.plist", "x");
  // The chosen name differs from the file only in case, yet its row is selected.
  load(true, "MINE.SPC");
  std::vector<std::string> expected = kShipped;
  expected.push_back("mine.spc");
  ASSERT_EQ(rows(), expected);
  for (const std::string& name : kShipped) {
    // The staged shipped schemes are the same bytes as the source ones.
    EXPECT_EQ(read_file(shipped_folder() / name),
              read_file(fs::path(KEP_SHIPPED_SCHEMES_DIR) / name))
        << name;
  }
  // Four shipped rows come first, so the user's file is row 4.
  const int mine = 4;
  EXPECT_EQ(table()->selected_row(), mine);
  EXPECT_EQ(content()->text(), "[sm]\nzh=v\n");
  EXPECT_TRUE(content()->is_editable());
  EXPECT_TRUE(find<platform::ui::Button>("removeScheme")->is_enabled());

  platform::ui::TableDataSource& source = *table()->data_source();
  for (int row = 0; row < 4; ++row) {
    const auto colour = source.text_colour(*table(), "FILE", row);
    ASSERT_TRUE(colour) << row;
    // Shipped rows get a grey colour strictly between black and white; user rows get none.
    EXPECT_LT(colour->red, 1.0);
    EXPECT_GT(colour->red, 0.0);
  }
  EXPECT_FALSE(source.text_colour(*table(), "FILE", mine));
  // The mark sits on the chosen row alone.
  EXPECT_TRUE(source.image_value(*table(), "CHECK", mine));
  EXPECT_FALSE(source.image_value(*table(), "CHECK", 0));
}

TEST_F(DoublePinyinPaneTest, WhichRowIsSelectedFirst) {
  struct Case {
    std::optional<std::string> chosen;
    int row;
  };
  // No choice or an empty one selects row 0, a case-different name its row, and an unknown name no
  // row.
  const std::vector<Case> cases = {{std::nullopt, 0}, {"", 0}, {"ZIRANMA.spc", 3},
                                   {"gone.spc", -1}};
  for (const Case& c : cases) {
    load(false, c.chosen);
    EXPECT_EQ(table()->selected_row(), c.row) << c.chosen.value_or("<none>");
    // Shown again after a restore, the list holds each scheme once.
    EXPECT_EQ(rows(), kShipped);
  }
  // Nothing selected: the setting stays as it was.
  load(true, "gone.spc");
  pane_->savePrefs(prefs_);
  EXPECT_EQ(prefs_.find("SPC")->string_value(), "gone.spc");
}

TEST_F(DoublePinyinPaneTest, AShippedSchemeShowsItsTextButIsNeverWritten) {
  const std::string shipped = read_file(shipped_folder() / "xiaohe.spc");
  ASSERT_FALSE(shipped.empty());
  write_file(data() / "mine.spc", "mine");
  load(true, "xiaohe.spc");
  EXPECT_EQ(content()->text(), shipped);
  EXPECT_FALSE(content()->is_editable());
  EXPECT_FALSE(find<platform::ui::Button>("removeScheme")->is_enabled());
  // A read-only text view refuses focus, so the typed keys never reach it.
  EXPECT_FALSE(window_->make_first_responder(content()));
  type("zz");
  EXPECT_EQ(content()->text(), shipped);

  // Leaving and returning to a shipped row writes nothing: the data folder still holds only
  // mine.spc, and the shipped file is unchanged.
  click_cell(row_of("mine.spc"));
  click_cell(row_of("xiaohe.spc"));
  pane_->savePrefs(prefs_);
  EXPECT_EQ(read_file(shipped_folder() / "xiaohe.spc"), shipped);
  EXPECT_EQ(names_in(data()), (std::vector<std::string>{"mine.spc"}));
  EXPECT_EQ(prefs_.find("SPC")->string_value(), "xiaohe.spc");
}

TEST_F(DoublePinyinPaneTest, AUserSchemeEditedAndLeftIsWrittenAndClosingWritesTheOneShown) {
  write_file(data() / "a.spc", "[sm]\n");
  write_file(data() / "b.spc", "[ym]\n");
  load(true, "a.spc");
  type_in_content("zh=v\n");
  // Clicking another row first writes the edited user scheme, then loads the new row's text.
  click_cell(row_of("b.spc"));
  EXPECT_EQ(read_file(data() / "a.spc"), "[sm]\nzh=v\n");
  EXPECT_EQ(table()->selected_row(), row_of("b.spc"));
  EXPECT_EQ(content()->text(), "[ym]\n");

  // Closing the window with an edit under way keeps the edit.
  type_in_content("iu=q\n");
  // savePrefs writes the shown scheme's pending edit before storing both settings.
  pane_->savePrefs(prefs_);
  EXPECT_EQ(read_file(data() / "b.spc"), "[ym]\niu=q\n");
  EXPECT_TRUE(prefs_.find("EnableDoublePinyin")->is_bool());
  EXPECT_TRUE(*prefs_.find("EnableDoublePinyin")->bool_value());
  EXPECT_EQ(prefs_.find("SPC")->string_value(), "b.spc");
}

TEST_F(DoublePinyinPaneTest, AFailedWriteKeepsTheSelectionAndSaysWhich) {
  write_file(data() / "a.spc", "old");
  load(true, "a.spc");
  type_in_content("+");
  // The file's place taken by a folder with something in it: no rename lands there.
  fs::remove(data() / "a.spc");
  write_file(data() / "a.spc/inside", "x");
  click_cell(0);
  EXPECT_EQ(table()->selected_row(), row_of("a.spc"));
  EXPECT_EQ(content()->text(), "old+");
  platform::ui::Alert* shown = alert("DoublePinyinError");
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown->informative_text().find("a.spc"), std::string::npos);
  EXPECT_EQ(shown->answer(), "BUTTON_OK");
}

TEST_F(DoublePinyinPaneTest, AFileThatCannotBeReadIsNeverEmptiedByLeavingIt) {
  // read_scheme refuses this content, so the editor stays empty and read-only; leaving the row and
  // saving must not write that empty text over the file.
  write_file(data() / "latin1.spc", "caf\xe9");
  load(true, "latin1.spc");
  EXPECT_EQ(content()->text(), "");
  EXPECT_FALSE(content()->is_editable());
  click_cell(0);
  pane_->savePrefs(prefs_);
  EXPECT_EQ(read_file(data() / "latin1.spc"), "caf\xe9");
}

TEST_F(DoublePinyinPaneTest, ARenameToXGivesXSpcAtTheNextWrite) {
  write_file(data() / "old.spc", "text");
  load(true, "old.spc");
  // A bare name gets the extension added, and the edited text is written under the new name when
  // the row is left.
  rename(row_of("old.spc"), "x");
  EXPECT_EQ(rows().back(), "x.spc");
  type_in_content("!");
  click_cell(0);
  EXPECT_EQ(read_file(data() / "x.spc"), "text!");
  pane_->savePrefs(prefs_);
  // The click on row 0 moved the choice to the first shipped scheme.
  EXPECT_EQ(prefs_.find("SPC")->string_value(), "weiruan.spc");
}

TEST_F(DoublePinyinPaneTest, NamesThatAreNotPlainOrTakenAreRefusedWithAnAlert) {
  write_file(data() / "mine.spc", "text");
  write_file(data() / "other.spc", "other");
  load(true, "mine.spc");
  // Refused in turn: two with a slash, one with a leading dot, one matching a shipped row but for
  // case, and one taken by other.spc once its extension is added.
  const std::vector<std::string> refused = {"../x", "a/b", ".h", "XIAOHE.SPC", "Other"};
  for (const std::string& name : refused) {
    rename(row_of("mine.spc"), name);
    // Each refusal leaves the row's name unchanged.
    EXPECT_EQ(row_of("mine.spc"), 4) << name;
    platform::ui::Alert* shown = alert("DoublePinyinError");
    ASSERT_NE(shown, nullptr) << name;
    // The alert names the last path part: "x" for "../x", "b" for "a/b"; with no slash, rfind
    // gives npos, npos + 1 is 0, and the whole name is searched.
    EXPECT_NE(shown->informative_text().find(name.substr(name.rfind('/') + 1)), std::string::npos)
        << shown->informative_text();
  }
  click_cell(0);
  pane_->savePrefs(prefs_);
  EXPECT_EQ(names_in(data()), (std::vector<std::string>{"mine.spc", "other.spc"}));
  EXPECT_EQ(read_file(data() / "other.spc"), "other");
  // "../x" must not have been written one folder up.
  EXPECT_FALSE(fs::exists(home() / "Library/x.spc"));
}

TEST_F(DoublePinyinPaneTest, AShippedNameCannotBeEdited) {
  load(true, std::nullopt);
  click_cell(0);
  // A double click on a shipped row's name starts no editing.
  click_cell(0, "FILE", 2);
  EXPECT_FALSE(table()->is_editing());
}

TEST_F(DoublePinyinPaneTest, AddingTwiceGivesTwoRowsAndTwoFiles) {
  load(true, std::nullopt);
  click("addScheme");
  type_in_content("first");
  click("addScheme");
  type_in_content("second");
  click_cell(0);
  std::vector<std::string> expected = kShipped;
  // The second add finds NewSPC.spc already a row, so it takes NewSPC1.spc; each typed text lands
  // in its own file when the row is left.
  expected.push_back("NewSPC.spc");
  expected.push_back("NewSPC1.spc");
  EXPECT_EQ(rows(), expected);
  EXPECT_EQ(read_file(data() / "NewSPC.spc"), "first");
  EXPECT_EQ(read_file(data() / "NewSPC1.spc"), "second");
}

TEST_F(DoublePinyinPaneTest, RemovingAsksAndDeletesOnlyOnYes) {
  write_file(data() / "a.spc", "a");
  write_file(data() / "b.spc", "b");
  load(true, "a.spc");
  click("removeScheme");
  platform::ui::Alert* question = alert("DeleteScheme");
  ASSERT_NE(question, nullptr);
  // No is the default, so Return declines and the file stays.
  EXPECT_EQ(question->default_button(), "BUTTON_NO");
  EXPECT_NE(question->informative_text().find("a.spc"), std::string::npos);
  ASSERT_TRUE(question->key_down("\r"));  // the default: No
  settle();
  EXPECT_TRUE(fs::exists(data() / "a.spc"));

  click("removeScheme");
  question = alert("DeleteScheme");
  ASSERT_NE(question, nullptr);
  std::string error;
  // Yes deletes the file and the row, and the next row, b.spc, is selected with its text loaded.
  ASSERT_TRUE(question->click_view("BUTTON_YES", &error)) << error;
  settle();
  EXPECT_FALSE(fs::exists(data() / "a.spc"));
  EXPECT_EQ(row_of("a.spc"), -1);
  // The row that took its place is shown.
  EXPECT_EQ(table()->selected_row(), row_of("b.spc"));
  EXPECT_EQ(content()->text(), "b");
}

TEST_F(DoublePinyinPaneTest, AnAnswerThatArrivesAfterThePaneWentDoesNothing) {
  write_file(data() / "a.spc", "a");
  load(true, "a.spc");
  click("removeScheme");
  platform::ui::Alert* question = alert("DeleteScheme");
  ASSERT_NE(question, nullptr);
  std::string error;
  ASSERT_TRUE(question->click_view("BUTTON_YES", &error)) << error;
  panes_.clear();  // the program ends before its loop hands the answer over
  pane_ = nullptr;
  // Running the loop with the pane gone must not carry out the Yes.
  settle();
  EXPECT_EQ(read_file(data() / "a.spc"), "a");
}

TEST_F(DoublePinyinPaneTest, WithDoublePinyinOffTheListAndButtonsRest) {
  write_file(data() / "a.spc", "a");
  load(false, "a.spc");
  EXPECT_FALSE(check_box()->is_on());
  EXPECT_FALSE(content()->is_editable());
  EXPECT_FALSE(find<platform::ui::Button>("addScheme")->is_enabled());
  // With double pinyin off, a click does not move the selection; after the check box turns it on,
  // the same click does.
  click_cell(0);
  EXPECT_EQ(table()->selected_row(), row_of("a.spc"));
  click("enableDoublePinyin");
  EXPECT_TRUE(content()->is_editable());
  click_cell(0);
  EXPECT_EQ(table()->selected_row(), 0);
  pane_->savePrefs(prefs_);
  EXPECT_TRUE(*prefs_.find("EnableDoublePinyin")->bool_value());
}

// A 120-line scheme must stay reachable: the text view grows past five scroll-view heights, and
// its top shows first because y runs upward from the bottom.
TEST_F(DoublePinyinPaneTest, EveryLineOfALongSchemeCanBeReachedAndTypedAt) {
  std::string text;
  for (int line = 0; line < 120; ++line) text += "k" + std::to_string(line) + "=a\n";
  write_file(data() / "long.spc", text);
  load(true, "long.spc");
  auto* scroll = find<platform::ui::ScrollView>("contentScroll");
  ASSERT_NE(scroll, nullptr);
  const double document = content()->frame().height;
  EXPECT_GT(document, 5 * scroll->frame().height);
  // The top shows first.
  platform::ui::Rect visible = scroll->document_visible_rect();
  EXPECT_DOUBLE_EQ(visible.y + visible.height, document);

  // The caret is at the end: typing there brings the last lines into sight, and a new line
  // grows the text.
  type_in_content("k=z\n");
  visible = scroll->document_visible_rect();
  // Typing at the end scrolls the last lines into view, and the added line makes the text view
  // taller still.
  EXPECT_LT(visible.y, scroll->frame().height);
  EXPECT_GT(content()->frame().height, document);
  click_cell(0);
  EXPECT_EQ(read_file(data() / "long.spc"), text + "k=z\n");
}

TEST_F(DoublePinyinPaneTest, APaneNeverShownLeavesTheSettingsAlone) {
  Dictionary prefs;
  // A non-boolean value and a scheme name must pass through save and reload untouched when the
  // pane was never loaded.
  prefs.set("EnableDoublePinyin", Value(2));
  prefs.set("SPC", Value("x.spc"));
  const Dictionary before = prefs;
  pane_->savePrefs(prefs);
  pane_->reloadPrefs(prefs);
  pane_->savePrefs(prefs);
  EXPECT_EQ(prefs, before);
}

}  // namespace
}  // namespace dpypane_test
