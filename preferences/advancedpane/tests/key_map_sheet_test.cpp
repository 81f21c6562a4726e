// The punctuation map editor in its sheet: opened from the pane, edited cell by cell with a
// double click, typed text and Return, saved to punct.def or cancelled.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "preferences/advancedpane/tests/advanced_fixture.h"

namespace advpane_test {
namespace {

using panekit_test::names_in;
using panekit_test::read_file;
using panekit_test::write_file;

// The file the built-in map saves as, in code order.
const std::string kBuiltInFile =
    "! ！\n\" “”\n# ＃\n$ ¥\n% ％\n& ※\n' ‘’\n( （\n) ）\n* ×\n+ ＋\n, ，\n- －\n. 。\n/ 、\n"
    ": ：\n; ；\n< 《〈\n= ＝\n> 》〉\n? ？\n@ ◎\n[ 【\n\\ ÷\n] 】\n^ ……\n_ ——\n` ·\n{ 『「\n"
    "| §\n} 』」\n~ ～\n";

class KeyMapSheetTest : public AdvancedPaneTest {
 protected:
  void open_key_map() {
    load(Dictionary());
    ASSERT_TRUE(click("modifyKeyMap"));
    ASSERT_TRUE(is_sheet_open(kKeyPanel));
    ASSERT_NE(key_list(), nullptr);
  }
  TableView* key_list() const { return table_in(kKeyPanel, "keyList"); }
  std::vector<std::string> keys() const { return column_of(*key_list(), "Key"); }
  std::vector<std::string> values() const { return column_of(*key_list(), "Value"); }
  std::string value_of(const std::string& key) const {
    const std::vector<std::string> all = keys();
    for (std::size_t row = 0; row < all.size(); ++row) {
      if (all[row] == key) return values()[row];
    }
    return "<no row>";
  }
  int row_of(const std::string& key) const {
    const std::vector<std::string> all = keys();
    const auto found = std::find(all.begin(), all.end(), key);
    return found == all.end() ? -1 : static_cast<int>(found - all.begin());
  }
  // A double click on the key's value cell, as a person starts an edit.
  void begin_edit(const std::string& key) {
    const int row = row_of(key);
    ASSERT_GE(row, 0) << key;
    click_cell(kKeyPanel, *key_list(), "Value", row);
    click_cell(kKeyPanel, *key_list(), "Value", row, 2);
    ASSERT_TRUE(key_list()->is_editing()) << key;
  }
  void edit(const std::string& key, const std::string& text) {
    begin_edit(key);
    type_in(kKeyPanel, text + "\r");
  }
  bool save_and_cancel_enabled() const {
    const bool save = button_in(kKeyPanel, "saveKeyMap")->is_enabled();
    EXPECT_EQ(button_in(kKeyPanel, "cancelKeyMap")->is_enabled(), save);
    return save;
  }
  std::string error_message() const {
    platform::ui::Alert* shown = alert("KeyMapError");
    return shown != nullptr ? shown->informative_text() : "<no alert>";
  }
};

TEST_F(KeyMapSheetTest, WithoutAFileSavingWritesTheBuiltInMapInCodeOrder) {
  open_key_map();
  EXPECT_EQ(keys().size(), 32u);
  EXPECT_FALSE(fs::exists(punct_def()));
  ASSERT_TRUE(click_in(kKeyPanel, "saveKeyMap"));
  EXPECT_EQ(read_file(punct_def()), kBuiltInFile);
  EXPECT_FALSE(is_sheet_open(kKeyPanel));
  EXPECT_EQ(names_in(data()), std::vector<std::string>{"punct.def"});
}

TEST_F(KeyMapSheetTest, TheFileIsShownOverTheBuiltInMapAndSavedBack) {
  // Line ends of any kind; a letter key, a key without a value and a last line too short
  // are left out, and the user is told which and why. Saving writes line feeds.
  for (const char* end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    fs::remove(punct_def());
    write_file(punct_def(), std::string(", .") + end + "a b" + end + ";" + end + "? x");
    open_key_map();
    ASSERT_EQ(keys().size(), 32u);
    EXPECT_EQ(value_of(","), ".");
    EXPECT_EQ(value_of("?"), "？");
    EXPECT_EQ(value_of(";"), "；");
    EXPECT_EQ(row_of("a"), -1);
    platform::ui::Alert* told = alert("KeyMapSkipped");
    ASSERT_NE(told, nullptr);
    const std::string message = told->informative_text();
    for (const char* line : {"Line 2: its key \"a\" is not a punctuation key.", "Line 3: it holds a key but no value.",
                             "Line 4: "}) {
      EXPECT_NE(message.find(line), std::string::npos) << line << " in " << message;
    }
    EXPECT_EQ(message.find("Line 1:"), std::string::npos) << message;
    ASSERT_TRUE(click_in(kKeyPanel, "saveKeyMap"));
    std::string expected = kBuiltInFile;
    expected.replace(expected.find(", ，\n"), std::string(", ，\n").size(), ", .\n");
    EXPECT_EQ(read_file(punct_def()), expected);
  }
}

TEST_F(KeyMapSheetTest, AHostileFileLoadsItsGoodLinesOnly) {
  write_file(punct_def(), std::string("\xC0 x\n") + ", " + std::string(40, 'v') + "\n" +
                              ". \xff\xfe\n" + "? ！\n" + std::string("\0 z\n", 4) +
                              "; \xe3\x80\n" + "~ ok\n");
  open_key_map();
  ASSERT_EQ(keys().size(), 32u);
  EXPECT_EQ(value_of(","), "，");
  EXPECT_EQ(value_of("."), "。");
  EXPECT_EQ(value_of(";"), "；");
  EXPECT_EQ(value_of("?"), "！");
  EXPECT_EQ(value_of("~"), "ok");
}

TEST_F(KeyMapSheetTest, EditsAreCheckedAsTheyEnd) {
  struct Case {
    const char* key;
    const char* typed;
    const char* refusal;  // nullptr: accepted
  };
  const std::vector<Case> cases = {
      {"<", "《", "ERROR_MAPKEY_LENGTH2"},
      {".", "。。。", "ERROR_MAPKEY_LENGTH"},
      {"_", "——", nullptr},
      {"'", "「", "ERROR_MAPKEY_LENGTH2"},
      {",", "\xF0\xA0\x80\x80", nullptr},
      {"{", "〔〕", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    open_key_map();
    const std::string before = value_of(c.key);
    edit(c.key, c.typed);
    EXPECT_FALSE(key_list()->is_editing());
    if (c.refusal != nullptr) {
      EXPECT_EQ(value_of(c.key), before);
      EXPECT_EQ(error_message(), pane_text(c.refusal));
      EXPECT_EQ(alert("KeyMapError")->message_text(), pane_text("ERROR_TITLE"));
      EXPECT_FALSE(save_and_cancel_enabled());
    } else {
      EXPECT_EQ(value_of(c.key), c.typed);
      EXPECT_TRUE(save_and_cancel_enabled());
    }
    // The next opening starts afresh from the file, whatever this edit left.
    key_list()->end_editing(false);
    if (is_sheet_open(kKeyPanel)) {
      window(kKeyPanel)->end_sheet(1);
      settle();
    }
  }
}

// A line break cannot be typed in a value cell, but text put there by the program is held to
// the file's rule too: refused with its reason, not saved to read back as something else.
TEST_F(KeyMapSheetTest, AValueHoldingALineBreakIsRefused) {
  open_key_map();
  begin_edit(",");
  ASSERT_TRUE(key_list()->cell_editor()->set_text("，\r"));
  type_in(kKeyPanel, "\r");
  EXPECT_FALSE(key_list()->is_editing());
  EXPECT_EQ(value_of(","), "，");
  EXPECT_EQ(error_message(), pane_text("ERROR_MAPKEY_LINE_BREAK"));
  EXPECT_FALSE(save_and_cancel_enabled());
  edit(",", "，");
  ASSERT_TRUE(click_in(kKeyPanel, "saveKeyMap"));
  EXPECT_EQ(read_file(punct_def()), kBuiltInFile);
}

TEST_F(KeyMapSheetTest, AfterARefusedEditSaveAndCancelDoNothingUntilAnEditIsAccepted) {
  open_key_map();
  EXPECT_TRUE(save_and_cancel_enabled());
  // While a cell is being edited, the sheet waits for the edit's end.
  begin_edit("<");
  EXPECT_FALSE(save_and_cancel_enabled());
  type_in(kKeyPanel, "《\r");
  EXPECT_FALSE(click_in(kKeyPanel, "saveKeyMap"));
  EXPECT_FALSE(click_in(kKeyPanel, "cancelKeyMap"));
  // A click through the program's control port lands on a disabled button too.
  command("click " + std::string(kKeyPanel) + " cancelKeyMap");
  command("click " + std::string(kKeyPanel) + " saveKeyMap");
  EXPECT_TRUE(is_sheet_open(kKeyPanel));
  EXPECT_FALSE(fs::exists(punct_def()));

  // An edit given up with Escape accepts nothing: the refusal still holds.
  begin_edit(",");
  press_escape(kKeyPanel);
  EXPECT_FALSE(key_list()->is_editing());
  EXPECT_FALSE(save_and_cancel_enabled());

  edit("<", "〈《");
  EXPECT_TRUE(save_and_cancel_enabled());
  ASSERT_TRUE(click_in(kKeyPanel, "saveKeyMap"));
  EXPECT_FALSE(is_sheet_open(kKeyPanel));
  EXPECT_NE(read_file(punct_def()).find("< 〈《\n"), std::string::npos);
}

TEST_F(KeyMapSheetTest, AnEditGivenUpWithEscapeLeavesTheSheetFree) {
  open_key_map();
  begin_edit("!");
  type_in(kKeyPanel, "xyz");
  press_escape(kKeyPanel);
  EXPECT_EQ(value_of("!"), "！");
  EXPECT_TRUE(save_and_cancel_enabled());
  EXPECT_TRUE(click_in(kKeyPanel, "cancelKeyMap"));
  EXPECT_FALSE(is_sheet_open(kKeyPanel));
}

TEST_F(KeyMapSheetTest, CancelledEditsAreGoneAtTheNextOpening) {
  write_file(punct_def(), ", .\n");
  open_key_map();
  edit(",", "，，");
  edit("!", "!!");
  EXPECT_EQ(value_of(","), "，，");
  ASSERT_TRUE(click_in(kKeyPanel, "cancelKeyMap"));
  EXPECT_FALSE(is_sheet_open(kKeyPanel));
  settle();
  EXPECT_EQ(read_file(punct_def()), ", .\n");
  ASSERT_TRUE(click("modifyKeyMap"));
  ASSERT_TRUE(is_sheet_open(kKeyPanel));
  EXPECT_EQ(value_of(","), ".");
  EXPECT_EQ(value_of("!"), "！");
}

TEST_F(KeyMapSheetTest, ResetPutsTheBuiltInMapBackWithoutWriting) {
  write_file(punct_def(), ", .\na b\n");
  open_key_map();
  ASSERT_TRUE(click_in(kKeyPanel, "resetToDefault"));
  EXPECT_EQ(keys().size(), 32u);
  EXPECT_EQ(value_of(","), "，");
  EXPECT_EQ(read_file(punct_def()), ", .\na b\n");
  ASSERT_TRUE(click_in(kKeyPanel, "saveKeyMap"));
  EXPECT_EQ(read_file(punct_def()), kBuiltInFile);
}

TEST_F(KeyMapSheetTest, AFailedSaveKeepsTheSheetAndTheEdits) {
  // A folder where the file goes cannot be replaced, even by root; a read-only data folder
  // stops everyone else.
  struct Case {
    const char* name;
    std::function<void()> block;
    std::function<void()> unblock;
  };
  const std::vector<Case> cases = {
      {"a folder in the file's place", [&] { fs::create_directories(punct_def() / "x"); },
       [&] { fs::remove_all(punct_def()); }},
      {"a read-only data folder",
       [&] {
         fs::create_directories(data());
         fs::permissions(data(), fs::perms::owner_read | fs::perms::owner_exec);
       },
       [&] { fs::permissions(data(), fs::perms::owner_all); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "a read-only data folder" && ::geteuid() == 0) continue;
    open_key_map();
    edit(",", "、");
    c.block();
    ASSERT_TRUE(click_in(kKeyPanel, "saveKeyMap"));
    EXPECT_EQ(error_message(), pane_text("ERROR_SAVE_MAPKEY"));
    EXPECT_TRUE(is_sheet_open(kKeyPanel));
    EXPECT_EQ(value_of(","), "、");
    EXPECT_TRUE(save_and_cancel_enabled());
    c.unblock();
    ASSERT_TRUE(click_in(kKeyPanel, "saveKeyMap"));
    EXPECT_FALSE(is_sheet_open(kKeyPanel));
    EXPECT_NE(read_file(punct_def()).find(", 、\n"), std::string::npos);
    fs::remove(punct_def());
  }
}

TEST_F(KeyMapSheetTest, SavingAFileValueThatBreaksTheRulesOpensItsCell) {
  write_file(punct_def(), "< 《\n");
  open_key_map();
  ASSERT_TRUE(click_in(kKeyPanel, "saveKeyMap"));
  EXPECT_EQ(error_message(), pane_text("ERROR_MAPKEY_LENGTH2"));
  EXPECT_TRUE(is_sheet_open(kKeyPanel));
  ASSERT_TRUE(key_list()->is_editing());
  EXPECT_EQ(key_list()->edited_column(), "Value");
  EXPECT_EQ(key_list()->edited_row(), row_of("<"));
  EXPECT_EQ(read_file(punct_def()), "< 《\n");
  type_in(kKeyPanel, "《》\r");
  ASSERT_TRUE(click_in(kKeyPanel, "saveKeyMap"));
  EXPECT_NE(read_file(punct_def()).find("< 《》\n"), std::string::npos);
}

}  // namespace
}  // namespace advpane_test
