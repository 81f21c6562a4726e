// The advanced pane's options: what its boxes show for the stored settings, what it saves, the
// page keys it keeps, the silent list and the Dock's binding of the candidate window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/bundle.h"
#include "platform/testing/scoped_env.h"
#include "platform/ui/workspace_icon.h"
#include "preferences/advancedpane/tests/advanced_fixture.h"

namespace advpane_test {
namespace {

using panekit_test::read_file;
using panekit_test::write_file;

// The boolean settings with their boxes.
const std::map<std::string, std::string> kBoxOfKey = {
    {"CloseSuggestionTip", "closeVarTip"},  {"KeepSilent", "keepSilent"},
    {"CounterSilentList", "counterSilent"}, {"HideTraditionalTip", "hideTradTip"},
    {"IgnoreInline", "ignoreInline"},       {"SupportNonUnicode", "supportNonUnicode"},
    {"AutoSwitchBack", "switchBack"},       {"AssignSpaces", "assignSpaces"},
    {"PunctConfirm", "punctConfirm"},       {"KeepWindowState", "keepStatus"},
    {"HideDPDisplay", "hideDPDisplay"},
};
const char* const kBindings = "workspaces-app-bindings";
const char* const kCandidateWindow = "com.corvana.inputmethod.imkkep.candidatewindow";

// Each test loads a stored dictionary into the pane through the fixture's load, then works the
// boxes and reads back what savePrefs writes.
class AdvancedOptionsTest : public AdvancedPaneTest {
 protected:
  // The four boxes of a direction ("pgup" or "pgdn") as a mask.
  int shown_mask(const std::string& prefix) const {
    // Box n stands for bit n-1, so with boxes 1 and 3 on the mask is 1 + 4 = 5, and with all four
    // on it is 15.
    int mask = 0;
    for (int n = 1; n <= 4; ++n) {
      if (box(prefix + std::to_string(n))->is_on()) mask |= 1 << (n - 1);
    }
    return mask;
  }
  // Sets each box straight from its bit, without a click, so the pane's check on the last page key
  // of a direction is not reached here.
  void show_mask(const std::string& prefix, int mask) {
    for (int n = 1; n <= 4; ++n)
      box(prefix + std::to_string(n))->set_on((mask & (1 << (n - 1))) != 0);
  }
  // Each call builds a fresh dictionary, so every call shows the pane's state at that moment.
  Dictionary saved() {
    Dictionary prefs;
    pane_->savePrefs(prefs);
    return prefs;
  }
  // The Dock's preferences file under the fixture's home. The Dock tests write, stat and reread
  // this file.
  fs::path dock_file() const { return home() / "Library/Preferences/com.apple.dock.plist"; }
  // The silent list sheet of a pane shown with KeepSilent on and an empty list.
  void open_silent_list() {
    Dictionary prefs;
    prefs.set("KeepSilent", Value(true));
    load(prefs);
    ASSERT_TRUE(click("customizeSilentListButton"));
    ASSERT_TRUE(is_sheet_open(kSilentPanel));
  }
  TableView* silent_list() const { return table_in(kSilentPanel, "silentList"); }
  std::vector<std::string> silent_rows() const { return column_of(*silent_list(), "APPNAME"); }
};

TEST_F(AdvancedOptionsTest, TheBundleNamesItsClassAndCarriesItsTipAndIcon) {
  auto bundle =
      platform::Bundle::at(panekit_test::LoadedBundle::get(KEP_ADVANCED_PANE_BUNDLE).path());
  ASSERT_TRUE(bundle);
  // The pane's class and tooltip must match what the bundle's info dictionary declares.
  EXPECT_EQ(bundle->info().find("NSPrincipalClass")->string_value(), "AdvancedPaneController");
  EXPECT_EQ(pane_->paneToolTip(), bundle->info().find("toolTip")->string_value());
  auto icon = pane_->paneIcon();
  ASSERT_TRUE(icon);
  // A centre pixel with some alpha shows the icon has drawn content rather than an empty image.
  EXPECT_GT(icon->pixel(icon->width() / 2, icon->height() / 2).alpha, 0);
  EXPECT_FALSE(pane_->allowsHorizontalResizing());
  EXPECT_FALSE(pane_->allowsVerticalResizing());
}

TEST_F(AdvancedOptionsTest, TheBoxesShowTheStoredSettings) {
  struct Case {
    const char* name;
    Dictionary prefs;
    std::vector<std::string> on;  // the boolean keys whose box is on
    int up;
    int down;
  };
  const auto dict = [](std::vector<std::pair<std::string, Value>> entries) {
    Dictionary made;
    for (auto& [key, value] : entries) made.set(key, value);
    return made;
  };
  // Built from kBoxOfKey so that every boolean setting in the map, now or added later, is covered
  // by the all-YES case.
  std::vector<std::pair<std::string, Value>> all_yes;
  std::vector<std::string> all_keys;
  for (const auto& [key, id] : kBoxOfKey) {
    all_yes.emplace_back(key, Value(true));
    all_keys.push_back(key);
  }
  // With nothing stored, both masks show 15 and only PunctConfirm is on. A mask of 0 shows 15, and
  // so do 16 and -16, since neither has any of the low four bits set. Booleans stored as 1 or "1"
  // turn their box on, and 0 or "0" turn it off, so PunctConfirm goes off.
  const std::vector<Case> cases = {
      {"nothing stored", Dictionary(), {"PunctConfirm"}, 15, 15},
      {"masks 0 and 5", dict({{"PageUpMask", 0}, {"PageDownMask", 5}}), {"PunctConfirm"}, 15, 5},
      {"masks 8 and 3", dict({{"PageUpMask", 8}, {"PageDownMask", 3}}), {"PunctConfirm"}, 8, 3},
      {"a mask without any of the four keys",
       dict({{"PageUpMask", 16}, {"PageDownMask", -16}}),
       {"PunctConfirm"},
       15,
       15},
      {"PunctConfirm NO", dict({{"PunctConfirm", false}}), {}, 15, 15},
      {"every boolean YES", dict(all_yes), all_keys, 15, 15},
      {"booleans as numbers and text",
       dict({{"IgnoreInline", 1},
             {"AutoSwitchBack", "1"},
             {"HideDPDisplay", 0},
             {"PunctConfirm", "0"}}),
       {"IgnoreInline", "AutoSwitchBack"},
       15,
       15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.prefs);
    for (const auto& [key, id] : kBoxOfKey) {
      // Every key not listed in the case must show its box off, so a box left on by an earlier
      // case fails here.
      const bool on = std::find(c.on.begin(), c.on.end(), key) != c.on.end();
      EXPECT_EQ(box(id)->is_on(), on) << key;
    }
    EXPECT_EQ(shown_mask("pgup"), c.up);
    EXPECT_EQ(shown_mask("pgdn"), c.down);
  }
}

TEST_F(AdvancedOptionsTest, SavingWritesEveryBoxAndTheMasks) {
  Dictionary stored;
  stored.set("PunctConfirm", Value(false));
  stored.set("PageDownMask", Value(5));
  load(stored);
  // PageUpMask was not stored and is saved as the shown default of 15, while the stored 5 for
  // PageDownMask is saved as it was.
  EXPECT_EQ(saved().find("PageUpMask")->integer_value(), 15);
  EXPECT_EQ(saved().find("PageDownMask")->integer_value(), 5);
  for (const int mask : {1, 2, 4, 8, 6, 9, 15}) {
    show_mask("pgup", mask);
    // The down mask takes the four bits the up mask leaves clear, or 1 when none are left. For 6
    // it gets 9, and for 15 it gets 1, so each direction keeps at least one key.
    show_mask("pgdn", 15 & ~mask ? 15 & ~mask : 1);
    const Dictionary prefs = saved();
    EXPECT_EQ(prefs.find("PageUpMask")->integer_value(), mask);
    EXPECT_EQ(prefs.find("PageDownMask")->integer_value(), 15 & ~mask ? 15 & ~mask : 1);
  }
  // PunctConfirm was stored NO, so after this click HideTraditionalTip is the only setting saved
  // as YES.
  box("hideTradTip")->perform_click();
  const Dictionary prefs = saved();
  for (const auto& [key, id] : kBoxOfKey) {
    ASSERT_NE(prefs.find(key), nullptr) << key;
    // Each setting is saved as a real boolean, false ones included, and is not left out.
    EXPECT_TRUE(prefs.find(key)->is_bool()) << key;
    EXPECT_EQ(prefs.find(key)->bool_value(), key == "HideTraditionalTip") << key;
  }
  // With no applications chosen, SilentLists is still written, as an empty string.
  EXPECT_EQ(prefs.find("SilentLists")->string_value(), "");
}

TEST_F(AdvancedOptionsTest, TheLastPageKeyOfADirectionCannotBeUnchecked) {
  struct Case {
    const char* prefix;
    const char* mask_key;
    const char* message;
  };
  for (const Case& c : {Case{"pgup", "PageUpMask", "NO_PAGEUP_KEY"},
                        Case{"pgdn", "PageDownMask", "NO_PAGEDN_KEY"}}) {
    SCOPED_TRACE(c.prefix);
    Dictionary stored;
    // Mask 6 has boxes 2 and 3 on. Unchecking 2 leaves 4. Unchecking 3 would then leave 0, so it
    // is refused with an alert sheet and the mask stays 4.
    stored.set(c.mask_key, Value(6));
    load(stored);
    // Not the last: it goes off without a word.
    box(std::string(c.prefix) + "2")->perform_click();
    EXPECT_EQ(shown_mask(c.prefix), 4);
    EXPECT_EQ(window_->attached_sheet(), nullptr);
    box(std::string(c.prefix) + "3")->perform_click();
    EXPECT_EQ(shown_mask(c.prefix), 4);
    platform::ui::Alert* info = alert("PageKeyInfo");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(window_->attached_sheet(), info);
    EXPECT_EQ(info->message_text(), pane_text("INFO_TITLE"));
    EXPECT_EQ(info->informative_text(), pane_text(c.message));
    // The refused click changes nothing that is saved, not only what the boxes show.
    EXPECT_EQ(saved().find(c.mask_key)->integer_value(), 4);
    ASSERT_TRUE(click_in("PageKeyInfo", "BUTTON_OK"));
    // The sheet must be gone before the next case loads the pane into the same window.
    ASSERT_TRUE(run_until([&] { return window_->attached_sheet() == nullptr; }));
  }
}

TEST_F(AdvancedOptionsTest, KeepSilentEnablesTheSilentListControls) {
  // The two silent-list controls follow the keepSilent box both as loaded and after it is clicked,
  // so each pass checks one state and then its opposite.
  for (const bool stored : {false, true}) {
    Dictionary prefs;
    prefs.set("KeepSilent", Value(stored));
    load(prefs);
    EXPECT_EQ(find_as<platform::ui::Button>("customizeSilentListButton")->is_enabled(), stored);
    EXPECT_EQ(box("counterSilent")->is_enabled(), stored);
    box("keepSilent")->perform_click();
    EXPECT_EQ(find_as<platform::ui::Button>("customizeSilentListButton")->is_enabled(), !stored);
    EXPECT_EQ(box("counterSilent")->is_enabled(), !stored);
  }
}

TEST_F(AdvancedOptionsTest, TheSilentListIsSavedAsItWasRead) {
  for (const std::string stored :
       {"/Applications/A.app|/Users/me/B.app", "/Applications/A.app", ""}) {
    SCOPED_TRACE(stored);
    Dictionary prefs;
    prefs.set("KeepSilent", Value(true));
    prefs.set("SilentLists", Value(stored));
    load(prefs);
    ASSERT_TRUE(click("customizeSilentListButton"));
    ASSERT_TRUE(is_sheet_open(kSilentPanel));
    std::vector<std::string> expected;
    std::string rest = stored;
    // Splits the stored text on '|': "A|B" gives two rows, a text with no bar gives one, and the
    // empty text gives no rows at all.
    while (!rest.empty()) {
      const std::size_t bar = rest.find('|');
      expected.push_back(rest.substr(0, bar));
      rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
    }
    EXPECT_EQ(silent_rows(), expected);
    for (int row = 0; row < static_cast<int>(expected.size()); ++row) {
      // The test's paths name no application on disk, and each row is expected to show the generic
      // application icon.
      auto icon = silent_list()->data_source()->image_value(*silent_list(), "ICON", row);
      ASSERT_TRUE(icon);
      EXPECT_EQ(icon->name, platform::ui::kGenericApplicationIconName);
    }
    ASSERT_TRUE(click_in(kSilentPanel, "quitSilentList"));
    EXPECT_FALSE(is_sheet_open(kSilentPanel));
    // Closing the sheet unchanged saves the list exactly as it was read, the empty string
    // included.
    EXPECT_EQ(saved().find("SilentLists")->string_value(), stored);
  }
}

TEST_F(AdvancedOptionsTest, ChosenApplicationsAreAddedOnceAndRemovedBySelection) {
  const fs::path mail = make_app("Mail.app");
  const fs::path notes = make_app("My Notes.app");
  open_silent_list();
  choose_apps({mail, notes});
  // Choosing the same two again in the other order adds nothing, and the rows keep the order in
  // which they were first added.
  choose_apps({notes, mail});
  EXPECT_EQ(silent_rows(), (std::vector<std::string>{mail.string(), notes.string()}));
  EXPECT_EQ(saved().find("SilentLists")->string_value(), mail.string() + "|" + notes.string());

  // Selecting the first row (Mail) before removing picks it as the row to remove.
  click_cell(kSilentPanel, *silent_list(), "APPNAME", 0);
  ASSERT_TRUE(click_in(kSilentPanel, "removeAppFromSilentList"));
  EXPECT_EQ(silent_rows(), std::vector<std::string>{notes.string()});
  // Nothing selected now: the button removes nothing.
  ASSERT_TRUE(click_in(kSilentPanel, "removeAppFromSilentList"));
  EXPECT_EQ(silent_rows(), std::vector<std::string>{notes.string()});
  EXPECT_EQ(saved().find("SilentLists")->string_value(), notes.string());
}

TEST_F(AdvancedOptionsTest, AnApplicationWhosePathHoldsABarIsRefused) {
  const fs::path good = make_app("Good.app");
  // '|' separates entries in SilentLists, so a path holding one cannot be stored. It is refused
  // and named in the alert, while the good application chosen with it is still added.
  const fs::path barred = make_app("Pipe|Dream.app");
  open_silent_list();
  choose_apps({barred, good});
  EXPECT_EQ(silent_rows(), std::vector<std::string>{good.string()});
  platform::ui::Alert* refusal = alert("SilentListError");
  ASSERT_NE(refusal, nullptr);
  EXPECT_NE(refusal->informative_text().find(barred.string()), std::string::npos);
  EXPECT_EQ(saved().find("SilentLists")->string_value(), good.string());
}

// Linux applications: a program, and a desktop entry naming one (its name and icon shown).
TEST_F(AdvancedOptionsTest, ProgramsAndDesktopEntriesAreAddedByTheirProgramsPath) {
  // Scratch data and bin folders stand in for the desktop-entry, icon and program lookups the pane
  // makes on Linux.
  const fs::path data = scratch() / "data";
  const fs::path bin = scratch() / "bin";
  fs::create_directories(data / "applications");
  fs::create_directories(data / "icons/hicolor/32x32/apps");
  fs::create_directories(bin);
  const auto program = [&](const char* name) {
    write_file(bin / name, "#!/bin/sh\n");
    ::chmod((bin / name).c_str(), 0755);
    return bin / name;
  };
  const fs::path pad = program("quietpad");
  const fs::path tool = program("loudtool");
  // Only the Exec of the [Desktop Entry] group counts: the env prefix, the quotes and %F are
  // stepped past to find quietpad, and the action group's Exec is not used.
  write_file(data / "applications/quiet.desktop",
             "# a comment\n[Desktop Entry]\nType=Application\nName=Quiet Pad\n"
             "Exec=env LANG=C \"quietpad\" %F\nIcon=quietpad\n[Desktop Action New]\n"
             "Exec=other\n");
  write_file(data / "applications/noprogram.desktop", "[Desktop Entry]\nName=Nothing\n");
  // A 1x1 PNG.
  const unsigned char png[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
      0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f,
      0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
      0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00,
      0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  write_file(data / "icons/hicolor/32x32/apps/quietpad.png",
             std::string(reinterpret_cast<const char*>(png), sizeof png));
  write_file(scratch() / "notes.txt", "x");
  // These point the data and program lookups at the scratch folders for the rest of the test.
  platform::testing_support::ScopedEnv data_home("XDG_DATA_HOME", data.string());
  platform::testing_support::ScopedEnv data_dirs("XDG_DATA_DIRS", data.string());
  platform::testing_support::ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");

  open_silent_list();
  choose_apps({data / "applications/quiet.desktop", tool});
  // A desktop entry's row shows its Name and the program's path, but only the path is saved. A
  // bare program shows and saves its path alone.
  EXPECT_EQ(silent_rows(),
            (std::vector<std::string>{"Quiet Pad — " + pad.string(), tool.string()}));
  EXPECT_EQ(saved().find("SilentLists")->string_value(), pad.string() + "|" + tool.string());
  auto icon = silent_list()->data_source()->image_value(*silent_list(), "ICON", 0);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->name, "quietpad.png") << "the icon the desktop entry names";
  icon = silent_list()->data_source()->image_value(*silent_list(), "ICON", 1);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->name, platform::ui::kGenericApplicationIconName);

  // What names no program is refused and said so; the list stays.
  choose_apps({scratch() / "notes.txt", data / "applications/noprogram.desktop"});
  platform::ui::Alert* refusal = alert("SilentListError");
  ASSERT_NE(refusal, nullptr);
  EXPECT_NE(refusal->informative_text().find((scratch() / "notes.txt").string()), std::string::npos);
  EXPECT_NE(refusal->informative_text().find("noprogram.desktop"), std::string::npos);
  // The refusals leave the two rows added earlier in place.
  EXPECT_EQ(silent_rows().size(), 2u);
}

// One Dock case. rewritten is whether the save replaces the file, which the test checks by a
// change of inode.
struct DockCase {
  const char* name;
  std::optional<std::string> file;  // nullopt: no file
  bool assign;
  bool rewritten;
  // The bindings after the save; nullopt: no bindings key.
  std::optional<std::map<std::string, std::int64_t>> bindings;
};

// Wraps bindings text in a plist dictionary beside an orientation key, which a rewrite must keep.
std::string dock_plist(const std::string& bindings) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "<key>orientation</key><string>left</string>\n" +
         bindings + "</dict>\n</plist>\n";
}

TEST_F(AdvancedOptionsTest, TheDockFileIsEditedOnlyWhenItExistsAndTheBindingChanges) {
  const std::string other = "<key>com.example.other</key><integer>4</integer>";
  const std::string ours =
      std::string("<key>") + kCandidateWindow + "</key><integer>65544</integer>";
  const auto bindings = [](const std::string& entries) {
    return std::string("<key>") + kBindings + "</key><dict>" + entries + "</dict>\n";
  };
  using Bindings = std::map<std::string, std::int64_t>;
  const std::vector<DockCase> cases = {
      {"no file", std::nullopt, true, false, std::nullopt},
      {"added to a file without bindings", dock_plist(""), true, true,
       Bindings{{kCandidateWindow, 65544}}},
      {"added beside another", dock_plist(bindings(other)), true, true,
       Bindings{{"com.example.other", 4}, {kCandidateWindow, 65544}}},
      {"removed, the other kept", dock_plist(bindings(other + ours)), false, true,
       Bindings{{"com.example.other", 4}}},
      {"on already", dock_plist(bindings(ours)), true, false, Bindings{{kCandidateWindow, 65544}}},
      {"off already", dock_plist(bindings(other)), false, false,
       Bindings{{"com.example.other", 4}}},
      {"off without bindings", dock_plist(""), false, false, std::nullopt},
      {"not a dictionary", std::string("<plist version=\"1.0\"><array/></plist>"), true, false,
       std::nullopt},
  };
  for (const DockCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from its own file, or from none.
    fs::remove(dock_file());
    // The inode taken before the save tells a file written anew from one left alone.
    struct stat before {};
    if (c.file) {
      write_file(dock_file(), *c.file);
      ASSERT_EQ(::stat(dock_file().c_str(), &before), 0);
    }
    Dictionary prefs;
    prefs.set("AssignSpaces", Value(c.assign));
    load(prefs);
    EXPECT_EQ(saved().find("AssignSpaces")->bool_value(), c.assign);
    if (!c.file) {
      EXPECT_FALSE(fs::exists(dock_file()));
      // With no Dock file, saving creates neither the file nor its folder.
      EXPECT_FALSE(fs::exists(dock_file().parent_path()));
      continue;
    }
    struct stat after {};
    ASSERT_EQ(::stat(dock_file().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino != before.st_ino, c.rewritten);
    if (!c.rewritten) {
      // A file not rewritten keeps every byte, so even a setting already in place or a file that
      // is not a dictionary is not touched.
      EXPECT_EQ(read_file(dock_file()), *c.file);
      continue;
    }
    std::error_code error;
    std::optional<Value> read = platform::plist::read_file(dock_file(), error);
    ASSERT_TRUE(read && read->as_dictionary());
    EXPECT_EQ(read->as_dictionary()->find("orientation")->string_value(), "left");
    const Value* found = read->as_dictionary()->find(kBindings);
    ASSERT_EQ(found != nullptr, c.bindings.has_value());
    ASSERT_TRUE(found->as_dictionary());
    Bindings shown;
    for (const auto& [key, value] : found->as_dictionary()->entries()) {
      // A binding that is not an integer is recorded as -1, so it cannot match any expected value.
      shown[key] = value.integer_value().value_or(-1);
    }
    EXPECT_EQ(shown, *c.bindings);
  }
}

// savePrefs on a pane that was never loaded leaves the given dictionary at its single entry and
// the Dock file byte for byte as written.
TEST_F(AdvancedOptionsTest, APaneNeverShownWritesNothing) {
  write_file(dock_file(), dock_plist(""));
  const std::string dock = read_file(dock_file());
  Dictionary prefs;
  prefs.set("PageUpMask", Value(3));
  pane_->savePrefs(prefs);
  ASSERT_EQ(prefs.size(), 1u);
  EXPECT_EQ(prefs.find("PageUpMask")->integer_value(), 3);
  EXPECT_EQ(read_file(dock_file()), dock);
  // A restore of the shipped settings does not show it either.
  pane_->reloadPrefs(prefs);
  pane_->savePrefs(prefs);
  EXPECT_EQ(prefs.size(), 1u);
}

}  // namespace
}  // namespace advpane_test
