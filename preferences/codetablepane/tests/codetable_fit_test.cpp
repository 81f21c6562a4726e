// Every window of the code-table pane shows its texts whole with the longest real texts: the
// pane with its schemes, the build sheet with a long source path and a long failure, the
// extra-code sheet, and every alert the pane and its sheets show.
#include <string>
#include <vector>

#include "pane_harness.h"
#include "platform/ui/alert.h"
#include "platform/ui/control_command.h"
#include "preferences/panekit/testing/window_fit.h"

namespace codetablepane_test {
namespace {

using panekit_test::expect_texts_whole;
using platform::plist::Dictionary;
using platform::plist::Value;

// Window name of the build sheet; sheet(), sheet_field() and every click_in here look it up by
// this name, so one renamed window breaks all of them together.
constexpr const char* kSheet = "PCTNewBuild";

// Reads the text the pane's staged bundle holds for `key`, so the tests measure the texts the pane
// really shows, not copies of them.
std::string pane_text(const std::string& key) {
  return panekit_test::LoadedBundle::get(KEP_CODETABLE_PANE_BUNDLE).text(key);
}

Dictionary settings(bool enable, const std::string& scheme) {
  Dictionary prefs;
  prefs.set("EnablePlug", Value(enable));
  prefs.set("CodeTableScheme", Value(scheme));
  return prefs;
}

// A folder under `base` whose path is about `length` characters: folders named as people name
// them.
fs::path deep_folder(const fs::path& base, std::size_t length) {
  fs::path folder = base;
  // Each level adds 35 characters (a 34-character folder name and its separator) until the path
  // reaches `length`, so the result is at least that long. For example, a 40-character base and a
  // length of 180 take four levels and end at exactly 180.
  for (int level = 0; folder.string().size() < length; ++level) {
    folder /= "Code tables I typed with, volume " + std::to_string(level + 1);
  }
  // The whole chain is made on disk, because the open panel and the pane are handed real paths
  // inside it.
  fs::create_directories(folder);
  return folder;
}

class CodeTableFitTest : public PaneTest {
 protected:
  platform::ui::Window* sheet() const { return window(kSheet); }
  platform::ui::TextField* sheet_field(const std::string& identifier) const {
    return find_in_as<platform::ui::TextField>(kSheet, identifier);
  }
  // The sheet open, `source` chosen through its panel and the form filled in.
  void fill(const std::string& name, const fs::path& source) {
    // The sheet is opened only when it is not already attached as a sheet, so fill can also be
    // used on a sheet that is already open.
    if (sheet() == nullptr || !sheet()->is_sheet()) ASSERT_TRUE(click("buildCustomTable"));
    // The panel's answer is set before the click that raises the panel, so browsing returns
    // `source` with no person involved; the value is escaped because these paths hold spaces.
    ASSERT_EQ(command("answer open-panel " + platform::ui::escape_answer_value(source.string())), "ok");
    ASSERT_TRUE(click_in(kSheet, "browserFile"));
    // Waits until the field shows the exact chosen path before the name is typed.
    ASSERT_TRUE(run_until([&] { return sheet_field("srcFile")->text() == source.string(); }));
    sheet_field("name")->set_text(name);
  }
  // The last alert of that name, checked whole: its text is a message with a reason.
  void expect_last_alert_whole(const std::string& name, const std::string& what) {
    // An ASSERT in a void helper returns only from the helper, so the caller's loop goes on with
    // its next case.
    ASSERT_NE(window(name), nullptr) << what;
    // `what` labels the failure, and callers pass the alert's own text or a file name, so a
    // clipped alert names itself.
    expect_texts_whole(*window(name), what, /*whole_texts=*/true);
  }
};

TEST_F(CodeTableFitTest, ThePaneWithItsSchemesOnAndOff) {
  // A long CJK name with full-width brackets and a long Latin name give the list its widest rows;
  // only the first table is given an options line of its own.
  make_table(tables(), "五笔字型86版（含简码与词组）", "ab x\n", "63|?|1|1|1|1|a-z|a-z");
  make_table(tables(), "Cangjie version 5 with phrases", "ab x\n");
  show(settings(true, "五笔字型86版（含简码与词组）.pct"));
  // Both tables must be listed before the widths are judged.
  ASSERT_EQ(rows().size(), 2u);
  expect_texts_whole(*window_, "code tables on");
  // applyCodeTable is the switch; turning it off changes which controls are enabled, so the pane
  // is measured again in that state.
  ASSERT_TRUE(click("applyCodeTable"));
  expect_texts_whole(*window_, "code tables off");
}

TEST_F(CodeTableFitTest, TheBuildSheetWithALongSourcePathAndALongFailure) {
  show(settings(true, ""));
  ASSERT_TRUE(click("buildCustomTable"));
  expect_texts_whole(*sheet(), "the empty sheet");
  // This is the height with the usual texts: the long path below must make the sheet taller, and
  // the reopened sheet must come back to this height.
  const double usual_height = sheet()->frame().height;

  // A source whose every text is too long, deep in the user's folders: the reason names the
  // whole path and the lines.
  const fs::path source = deep_folder(scratch(), 180) / "wubi86 with phrases.txt";
  // Both lines carry 200-byte texts, above the 179-byte limit the failure text names, so both are
  // skipped and the source is left with no codes.
  write_file(source, "a " + std::string(200, 't') + "\nb " + std::string(200, 'u') + "\n");
  fill("wubi86", source);
  expect_texts_whole(*sheet(), "a long source path", /*whole_texts=*/true);
  EXPECT_GT(sheet()->frame().height, usual_height);

  // The build fails on its own; the test waits for the exact failure text, which quotes the full
  // path and both line numbers, so the longest status is the one measured.
  ASSERT_TRUE(click_in(kSheet, "build"));
  auto* cancel = find_in_as<platform::ui::Button>(kSheet, "cancelBuild");
  const std::string failure =
      "Source file '" + source.string() + "' holds no codes. Skipped 2 texts longer than 179 bytes (lines 1, 2).";
  ASSERT_TRUE(run_until([&] { return sheet_field("buildStatus")->text() == failure; }));
  // After the failure, cancel must be usable again, since it is the only way the sheet is closed
  // here.
  EXPECT_TRUE(cancel->is_enabled());
  expect_texts_whole(*sheet(), "a failure with its lines", /*whole_texts=*/true);

  // The sheet opened again is as it was.
  ASSERT_TRUE(click_in(kSheet, "cancelBuild"));
  ASSERT_TRUE(click("buildCustomTable"));
  // The reopened sheet must shrink back, so neither the long path nor the failure may stay in it.
  EXPECT_EQ(sheet()->frame().height, usual_height);
  expect_texts_whole(*sheet(), "the sheet again");
  ASSERT_TRUE(click_in(kSheet, "cancelBuild"));
}

TEST_F(CodeTableFitTest, EveryStatusOfABuildShowsWhole) {
  show(settings(true, ""));
  ASSERT_TRUE(click("buildCustomTable"));
  auto* status = sheet_field("buildStatus");
  // The status field is shown by hand, so each status text can be measured without running a build
  // up to that stage.
  status->set_hidden(false);
  for (const char* key : {"PLUG_STATUS_TAG", "PLUG_STATUS_SORT", "PLUG_STATUS_GEN_KEYS",
                          "PLUG_STATUS_GEN_IDX", "PLUG_STATUS_APP_KEYS", "PLUG_STATUS_DONE",
                          "PLUG_CREATE_SCHEME_FAILED"}) {
    status->set_text(pane_text(key));
    expect_texts_whole(*sheet(), key, /*whole_texts=*/true);
  }
  ASSERT_TRUE(click_in(kSheet, "cancelBuild"));
}

TEST_F(CodeTableFitTest, TheAlertsOfTheBuildSheetShowWhole) {
  show(settings(true, ""));
  write_file(scratch() / "src.txt", "ab x\n");
  // The lone byte 0xE9 is not valid UTF-8, so this source differs from src.txt only in its
  // encoding.
  write_file(scratch() / "latin1.txt", "ab caf\xe9\n");
  struct Case {
    std::string name, max_key, wildcard;
    fs::path source;
  };
  // Each case breaks one rule of the form: an empty name, a name with a path part, no key length,
  // a two-character wildcard, or a source that is not UTF-8.
  const std::vector<Case> cases = {
      {"", "5", "", scratch() / "src.txt"},        {"../x", "5", "", scratch() / "src.txt"},
      {"w", "", "", scratch() / "src.txt"},        {"w", "5", "**", scratch() / "src.txt"},
      {"w", "5", "", scratch() / "latin1.txt"},
  };
  for (const Case& each : cases) {
    fill(each.name, each.source);
    sheet_field("newMaxKey")->set_text(each.max_key);
    sheet_field("newWildCard")->set_text(each.wildcard);
    ASSERT_TRUE(click_in(kSheet, "build"));
    // Lets the alert appear before it is looked up.
    settle();
    expect_last_alert_whole("CodeTableInfo", alert_text("CodeTableInfo"));
  }
  // An emptied source path is one more case, set after fill because fill always fills in a path.
  sheet_field("srcFile")->set_text("");
  ASSERT_TRUE(click_in(kSheet, "build"));
  expect_last_alert_whole("CodeTableInfo", alert_text("CodeTableInfo"));
  ASSERT_TRUE(click_in(kSheet, "cancelBuild"));

  // What a build left out, told once the sheet is gone: every line it skipped.
  std::string source;
  for (int line = 1; line <= 40; ++line) source += "k" + std::to_string(line) + " " + std::string(200, 't') + "\n";
  write_file(scratch() / "long texts.txt", source + "a x\n");
  fill("long", scratch() / "long texts.txt");
  ASSERT_TRUE(click_in(kSheet, "build"));
  // Waits only on the start of the text, because the rest of it lists the skipped lines.
  ASSERT_TRUE(run_until([&] { return alert_text("CodeTableInfo").starts_with("Skipped 40"); }));
  expect_last_alert_whole("CodeTableInfo", alert_text("CodeTableInfo"));
}

TEST_F(CodeTableFitTest, TheImportAndRemoveAlertsShowWholeWithLongNames) {
  // A long CJK name, which the remove question quotes in full.
  const std::string name = "郑码输入法（含简码与词组）第二版";
  make_table(tables(), name, "ab x\n");
  // At a depth of 150 characters outside the tables folder, one table loses its .idx and one .pct
  // holds no scheme line, so each import is refused with a text naming that file.
  const fs::path elsewhere = deep_folder(scratch(), 150);
  make_table(elsewhere, "Cangjie version 5 with phrases and the codes of rare characters", "ab x\n");
  fs::remove(elsewhere / "Cangjie version 5 with phrases and the codes of rare characters.idx");
  write_file(elsewhere / "a scheme file that is not one of a code table.pct", "not a scheme line");
  show(settings(true, name + ".pct"));

  // Three imports in turn: the table already installed, the table without its index, and the file
  // that is not a scheme.
  for (const fs::path& file : {tables() / (name + ".pct"),
                               elsewhere / "Cangjie version 5 with phrases and the codes of rare characters.pct",
                               elsewhere / "a scheme file that is not one of a code table.pct"}) {
    ASSERT_EQ(command("answer open-panel " + platform::ui::escape_answer_value(file.string())), "ok");
    ASSERT_TRUE(click("addScheme"));
    // Waits until no sheet is attached to the pane before judging the alert.
    ASSERT_TRUE(run_until([&] { return window_->attached_sheet() == nullptr; }));
    settle();
    expect_last_alert_whole("CodeTableInfo", file.filename().string());
  }

  // Removal asks first, and the question must quote the long name whole; BUTTON_NO then leaves the
  // table in place.
  ASSERT_TRUE(click("removeScheme"));
  auto* question = dynamic_cast<platform::ui::Alert*>(window("RemoveCodeTable"));
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->informative_text(), "Remove the code table " + name + "?");
  expect_texts_whole(*question, "the remove question", /*whole_texts=*/true);
  std::string error;
  ASSERT_TRUE(question->click_view("BUTTON_NO", &error)) << error;
}

// Each %@ of `format` replaced in turn by the next of `values`.
std::string filled(std::string format, const std::vector<std::string>& values) {
  for (const std::string& value : values) {
    const std::size_t at = format.find("%@");
    if (at == std::string::npos) break;
    format.replace(at, 2, value);
  }
  return format;
}

// Every text the pane tells in an alert, its blanks filled with long real values, in an alert
// made as the pane makes it.
TEST_F(CodeTableFitTest, EveryAlertTextOfThePaneShowsWhole) {
  show(settings(true, ""));
  // The longest table name and folder the alerts quote, so that every blank receives a long value.
  const std::string table = "Cangjie version 5 with phrases and the codes of rare characters";
  const std::string folder = deep_folder(scratch(), 150).string();
  struct Case {
    std::string title_key, key;
    std::vector<std::string> values;
  };
  const std::vector<Case> cases = {
      {"INFO_TITLE", "INPUT_SCHEME_NAME", {}},
      {"INFO_TITLE", "INPUT_SCHEME_NAME_INVALID", {}},
      {"INFO_TITLE", "INPUT_PCT_FILE", {}},
      {"INFO_TITLE", "INPUT_PCT_MAX_KEY", {}},
      {"INFO_TITLE", "INPUT_PCT_WILDCARD", {}},
      {"INFO_TITLE", "INPUT_PCT_FILE_ERROR", {}},
      {"INFO_TITLE", "PLUG_IMPORT_INVALID_DIR", {}},
      {"INFO_TITLE", "PLUG_MISSING_IDX_FILE", {table + ".pct", table + ".idx"}},
      {"INFO_TITLE", "PLUG_MISSING_DB_FILE", {table + ".pct", table + ".qdb"}},
      {"INFO_TITLE", "PLUG_IMPORT_NOT_SCHEME", {table + ".pct"}},
      {"INFO_TITLE", "PLUG_IMPORT_FAILED", {"Cannot read '" + folder + "/" + table + ".qdb': Input/output error"}},
      {"INFO_TITLE", "PLUG_CREATE_SCHEME_FAILED", {}},
      {"ERROR_TITLE", "ERROR_OPEN_DB", {}},
      {"ERROR_TITLE", "ERROR_CREATE_DB", {}},
      {"ERROR_TITLE", "ERROR_CREATE_TBL", {}},
      {"ERROR_TITLE", "ERROR_CREATE_IDX", {}},
      {"ERROR_TITLE", "ERROR_LIST_DB", {}},
      {"ERROR_TITLE", "ERROR_FIND_DB", {}},
      {"ERROR_TITLE", "ERROR_CLEAR_DB", {}},
  };
  for (const Case& each : cases) {
    // Each alert is made as the pane makes it, with its title and a single OK button, and is
    // measured whole.
    expect_alert_whole(each.key, pane_text(each.title_key), filled(pane_text(each.key), each.values),
                       {{"BUTTON_OK", pane_text("BUTTON_OK")}});
  }
  // Among these alerts, only the remove question has two buttons, No and Yes.
  expect_alert_whole("PLUG_REMOVE_FILE", pane_text("INFO_TITLE"), filled(pane_text("PLUG_REMOVE_FILE"), {table}),
                     {{"BUTTON_NO", pane_text("BUTTON_NO")}, {"BUTTON_YES", pane_text("BUTTON_YES")}});
}

TEST_F(CodeTableFitTest, TheExtraCodeSheetShowsItsHeaderAndCodesWhole) {
  // A one-letter table name, so the header is at first the widest text in the sheet.
  make_table(tables(), "t", "ab x\n");
  show(settings(true, "t"));
  ASSERT_TRUE(click("addNewCode"));
  auto* text = find_in_as<platform::ui::TextView>("PCTNewCode", "newCodeView");
  ASSERT_NE(text, nullptr);
  expect_texts_whole(*window("PCTNewCode"), "the header");
  // Width with the header alone; a saved long line must widen the sheet past it.
  const double header_width = window("PCTNewCode")->frame().width;
  // An address typed by its code: a line wider than the header.
  text->set_text(text->text() + "abcd 一二三四 5\n" +
                 "bjdz 北京市海淀区中关村南大街五号北京理工大学国防科技园二号楼十二层一二零五室 1\n");
  ASSERT_TRUE(click_in("PCTNewCode", "saveNewCode"));
  // Reopening is retried until the click succeeds, because the sheet may still be closing after
  // the save.
  ASSERT_TRUE(run_until([&] { return click("addNewCode"); }));
  expect_texts_whole(*window("PCTNewCode"), "saved codes");
  EXPECT_GT(window("PCTNewCode")->frame().width, header_width);
  ASSERT_TRUE(click_in("PCTNewCode", "quitNewCode"));
}

}  // namespace
}  // namespace codetablepane_test
