// The menu shortcut pane's fields: what they show for the setting, how they record a shortcut
// and what the pane saves, driven as kep-ui drives them (hotkey_fixture.h).
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/gfx/surface.h"
#include "platform/plist.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "preferences/hotkeypane/tests/hotkey_fixture.h"
#include "preferences/panekit/testing/pane_fixture.h"

namespace hotkeypane_test {
namespace {

// Without MenuShortcut the fields show kDefaultEntries, and saving writes them all back, the empty
// ones as "00000".
TEST_F(HotkeyPaneTest, WithoutTheSettingTheFieldsShowTheDefaultShortcuts) {
  load(std::nullopt);
  const std::array<std::string, 7> expected = {
      "⇧⌃ S", "⇧⌃ Y", kNone, kNone, kNone, "⇧⌃ Q", std::string("⇧") + kSpace};
  EXPECT_EQ(all_shown(), expected);
  for (int number = 1; number <= 7; ++number) EXPECT_FALSE(recording(number)) << number;
  EXPECT_EQ(saved(), kDefaultSetting);
}

// savePrefs before any load leaves MenuShortcut out of the dictionary rather than writing
// defaults.
TEST_F(HotkeyPaneTest, APaneNeverLoadedWritesNothing) {
  EXPECT_EQ(saved(), std::nullopt);
}

TEST_F(HotkeyPaneTest, LoadCases) {
  struct Case {
    const char* name;
    std::optional<std::string> setting;
    std::array<std::string, 7> shown;
    std::string saved;
  };
  const std::string space = std::string("⇧") + kSpace;
  const Case cases[] = {
      {"every modifier and key", "1000A|0100B|0010C|0001D|1111E|0101f|0011 ",
       {"⌃ A", "⌘B", "⌥ C", "⇧D", "⇧⌃ ⌥ ⌘E", "⇧⌘F", std::string("⇧⌥ ") + kSpace},
       "1000A|0100B|0010C|0001D|1111E|0101f|0011 "},
      // Entries that are not five characters leave their fields as the defaults put them.
      {"short and long entries", "0100A|1001|00000|0100D|00000|1001QQ|",
       {"⌘A", "⇧⌃ Y", kNone, "⌘D", kNone, "⇧⌃ Q", space},
       "0100A|1001Y|00000|0100D|00000|1001Q|0001 "},
      {"entries after the seventh", "00000|00000|00000|00000|00000|00000|0100K|1000Z|0001X",
       {kNone, kNone, kNone, kNone, kNone, kNone, "⌘K"},
       "00000|00000|00000|00000|00000|00000|0100K"},
      {"no modifier clears", "0000x|0000 |00000|00000|00000|00000|00000",
       {kNone, kNone, kNone, kNone, kNone, kNone, kNone},
       "00000|00000|00000|00000|00000|00000|00000"},
      // "0" and keys outside printable ASCII cannot be a key: the field has none, not the old.
      {"keys that cannot be stored", "10010|1001é|0001\t|00000|00000|00000|00000",
       {kNone, kNone, kNone, kNone, kNone, kNone, kNone},
       "00000|00000|00000|00000|00000|00000|00000"},
      {"fewer entries", "0100Z", {"⌘Z", "⇧⌃ Y", kNone, kNone, kNone, "⇧⌃ Q", space},
       "0100Z|1001Y|00000|00000|00000|1001Q|0001 "},
      {"empty setting", "", {"⇧⌃ S", "⇧⌃ Y", kNone, kNone, kNone, "⇧⌃ Q", space},
       kDefaultSetting},
  };
  // Each case first loads with no setting, so fields whose entries read as Keep show the defaults
  // rather than the previous case's shortcuts.
  for (const Case& c : cases) {
    load(std::nullopt);
    load(c.setting);
    EXPECT_EQ(all_shown(), c.shown) << c.name;
    EXPECT_EQ(saved(), c.saved) << c.name;
  }
}

// The server falls back to its built-in shortcut for an entry it lacks or cannot use; a first
// load shows that shortcut rather than none, so saving does not drop it.
TEST_F(HotkeyPaneTest, AFirstLoadShowsTheBuiltInShortcutsWhereEntriesAreMissingOrBad) {
  // loadPrefs without reloadPrefs is the pane's first load; entries past the third are missing and
  // the second is four characters, so their fields take the defaults.
  prefs_.set("MenuShortcut", Value("0100Z|1001|00000"));
  pane_->loadPrefs(prefs_);
  const std::array<std::string, 7> expected = {
      "⌘Z", "⇧⌃ Y", kNone, kNone, kNone, "⇧⌃ Q", std::string("⇧") + kSpace};
  EXPECT_EQ(all_shown(), expected);
  EXPECT_EQ(saved(), "0100Z|1001Y|00000|00000|00000|1001Q|0001 ");
}

// An integer is no text, so the setting is read as missing and the defaults are saved.
TEST_F(HotkeyPaneTest, ASettingThatIsNoTextCountsAsNone) {
  prefs_.set("MenuShortcut", Value(std::int64_t{12345}));
  pane_->loadPrefs(prefs_);
  EXPECT_EQ(saved(), kDefaultSetting);
}

TEST_F(HotkeyPaneTest, DoubleClickThenShiftSpaceRecordsIt) {
  load(std::nullopt);
  double_click(3);
  EXPECT_TRUE(recording(3));
  EXPECT_EQ(shown(3), kPressKey);
  // Key code 49 with Shift records as the space bar, ending the recording at once.
  ok("keycode Preferences 49 shift");
  EXPECT_FALSE(recording(3));
  EXPECT_EQ(shown(3), std::string("⇧") + kSpace);
  // Only the third entry changes; the others are the defaults as loaded.
  EXPECT_EQ(saved(), "1001S|1001Y|0001 |00000|00000|1001Q|0001 ");

  // The window's state file, written after the command, shows it too.
  std::error_code error;
  // The window's state file shows what the window displays, so the recorded text must reach it as
  // well as the field's own description.
  const std::optional<std::filesystem::path> state = window_->state_path(error);
  ASSERT_TRUE(state) << error.message();
  const std::string written = panekit_test::read_file(*state);
  EXPECT_NE(written.find("<string>hotkey3</string>"), std::string::npos);
  EXPECT_NE(written.find("<string>⇧" + std::string(kSpace) + "</string>"), std::string::npos);
}

// A single click makes the field the first responder without starting a recording.
TEST_F(HotkeyPaneTest, ASingleClickGivesTheKeyboardWithoutRecording) {
  load(std::nullopt);
  single_click(2);
  EXPECT_EQ(window_->first_responder(), field(2));
  EXPECT_FALSE(recording(2));
  // Keys other than Return go on: the field keeps its shortcut.
  EXPECT_NE(command("keycode Preferences 40 0"), "ok");
  EXPECT_EQ(shown(2), "⇧⌃ Y");
}

// Return on a field that has the keyboard starts recording, the same as a double click.
TEST_F(HotkeyPaneTest, ReturnStartsRecordingAndHeldModifiersShowAtOnce) {
  load(std::nullopt);
  single_click(4);
  ok("keycode Preferences 36 0");
  EXPECT_TRUE(recording(4));
  EXPECT_EQ(shown(4), kPressKey);
  // Held modifiers show at once with the prompt replaced; releasing them all brings the prompt
  // back.
  ok("flags Preferences control");
  EXPECT_EQ(shown(4), "⌃ ");
  ok("flags Preferences control+option+shift+command");
  EXPECT_EQ(shown(4), "⇧⌃ ⌥ ⌘");
  ok("flags Preferences 0");
  EXPECT_EQ(shown(4), kPressKey);
  ok("keycode Preferences 7 control+option");
  EXPECT_FALSE(recording(4));
  EXPECT_EQ(shown(4), "⌃ ⌥ X");
  // The digits run Control, Command, Option, Shift, so Control and Option give "1010", and the key
  // is stored in lower case while the field shows it in upper case.
  EXPECT_EQ(saved(), "1001S|1001Y|00000|1010x|00000|1001Q|0001 ");
}

TEST_F(HotkeyPaneTest, ModifierChangesOutsideRecordingAreNotTaken) {
  load(std::nullopt);
  single_click(1);
  // The field does not take a modifier change unless it is recording, so the command is not
  // answered "ok".
  EXPECT_NE(command("flags Preferences shift"), "ok");
  EXPECT_EQ(shown(1), "⇧⌃ S");
}

TEST_F(HotkeyPaneTest, KeysWithCommandAreRecordedWithTheirOwnModifiers) {
  load(std::nullopt);
  double_click(5);
  // Command with key code 12 is recorded rather than handled as a menu key, giving "0100q".
  ok("keycode Preferences 12 command");
  EXPECT_EQ(shown(5), "⌘Q");
  EXPECT_EQ(saved(), "1001S|1001Y|00000|00000|0100q|1001Q|0001 ");
}

TEST_F(HotkeyPaneTest, EscapeKeepsTheOldShortcut) {
  load(std::nullopt);
  double_click(1);
  ok("flags Preferences command");
  EXPECT_EQ(shown(1), "⌘");
  // Escape ends the recording with the shortcut the field had before, even with Command held.
  ok("keycode Preferences 53 command");
  EXPECT_FALSE(recording(1));
  EXPECT_EQ(shown(1), "⇧⌃ S");
  EXPECT_EQ(saved(), kDefaultSetting);
}

TEST_F(HotkeyPaneTest, KeysNoShortcutMayHaveAreRefusedAndTheOldOneStays) {
  struct Case {
    const char* command;
  };
  const Case cases[] = {
      {"keycode Preferences 42 shift |"},      // the entries' separator
      {"keycode Preferences 0 option é"},      // not ASCII
      {"keycode Preferences 29 control 0"},    // reads back as no key
      {"keycode Preferences 36 shift"},        // Return types a control character
      {"keycode Preferences 48 control"},      // so does Tab
      {"keycode Preferences 123 shift"},       // an arrow types nothing
  };
  // Each refused key ends the recording and leaves the sixth field and the saved setting at the
  // defaults.
  for (const Case& c : cases) {
    load(std::nullopt);
    double_click(6);
    ASSERT_TRUE(recording(6)) << c.command;
    ok(c.command);
    EXPECT_FALSE(recording(6)) << c.command;
    EXPECT_EQ(shown(6), "⇧⌃ Q") << c.command;
    EXPECT_EQ(saved(), kDefaultSetting) << c.command;
  }
}

TEST_F(HotkeyPaneTest, ARecordingWithoutModifiersIsSavedAndLoadsCleared) {
  load(std::nullopt);
  double_click(2);
  // A key without modifiers is recorded and shown, and saved as "0000k".
  ok("keycode Preferences 40 0");
  EXPECT_EQ(shown(2), "K");
  const std::optional<std::string> written = saved();
  EXPECT_EQ(written, "1001S|0000k|00000|00000|00000|1001Q|0001 ");
  // Reading back, "0000k" has no modifier and so clears the field; the next save writes "00000".
  load(written);
  EXPECT_EQ(shown(2), kNone);
  EXPECT_EQ(saved(), "1001S|00000|00000|00000|00000|1001Q|0001 ");
}

TEST_F(HotkeyPaneTest, TheClearButtonOfARowClearsOnlyItsField) {
  load("1000A|1000B|1000C|1000D|1000E|1000F|1000G");
  // The click goes to the button whose identifier is "clear4"; the other six fields keep their
  // shortcuts.
  EXPECT_TRUE(click("clear4"));
  const std::array<std::string, 7> expected = {"⌃ A", "⌃ B", "⌃ C", kNone, "⌃ E", "⌃ F", "⌃ G"};
  EXPECT_EQ(all_shown(), expected);
  EXPECT_EQ(saved(), "1000A|1000B|1000C|00000|1000E|1000F|1000G");
}

TEST_F(HotkeyPaneTest, LosingTheKeyboardEndsTheRecordingKeepingTheShortcut) {
  load(std::nullopt);
  double_click(7);
  ASSERT_TRUE(recording(7));
  // Clicking another field takes the keyboard away from field 7, which stops recording and keeps
  // Shift and the space bar.
  single_click(1);
  EXPECT_FALSE(recording(7));
  EXPECT_EQ(shown(7), std::string("⇧") + kSpace);
  // A double click on the field the keyboard is already in starts again.
  double_click(1);
  EXPECT_TRUE(recording(1));
}

// Counts the pixels of the picture whose colour is mostly blue, and the near-white ones.
struct PixelCounts {
  int blue = 0;
  int white = 0;
};
// Counts every pixel once; a pixel may be in neither count but never in both, since blue needs red
// below 100 and white needs it above 248.
PixelCounts count_pixels(const platform::gfx::Surface& picture) {
  PixelCounts counts;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const platform::gfx::Pixel colour = picture.pixel(x, y);
      if (colour.blue > 150 && colour.red < 100 && colour.green < 100) ++counts.blue;
      if (colour.red > 248 && colour.green > 248 && colour.blue > 248) ++counts.white;
    }
  }
  return counts;
}

// The field's picture is drawn off screen at the size of its frame, once idle and once recording.
TEST_F(HotkeyPaneTest, TheFieldDrawsItsTextBlueWhileRecording) {
  load(std::nullopt);
  platform::ui::View* view = field(1);
  const auto draw = [view] {
    // Surface::create returns an empty optional when it cannot make the picture, and draw hands
    // that back for the ASSERTs.
    auto picture = platform::gfx::Surface::create(static_cast<int>(view->frame().width),
                                                  static_cast<int>(view->frame().height));
    if (!picture) return picture;
    platform::gfx::Canvas canvas(*picture, platform::gfx::Orientation::y_up);
    view->draw(canvas);
    return picture;
  };
  // Away from the keyboard: white, a grey top edge, dark text, nothing blue.
  window_->make_first_responder(nullptr);
  std::optional<platform::gfx::Surface> idle = draw();
  ASSERT_TRUE(idle);
  const PixelCounts idle_counts = count_pixels(*idle);
  EXPECT_EQ(idle_counts.blue, 0);
  // More than half the pixels must be near-white, e.g. above 2000 of a 200 by 22 field.
  EXPECT_GT(idle_counts.white, idle->width() * idle->height() / 2);
  // Pixel rows count from the top.
  const platform::gfx::Pixel top = idle->pixel(idle->width() / 2, 0);
  // The top row's middle pixel is the grey edge: equal red and blue and darker than 180.
  EXPECT_LT(top.red, 180);
  EXPECT_EQ(top.red, top.blue);

  double_click(1);
  std::optional<platform::gfx::Surface> recording_picture = draw();
  ASSERT_TRUE(recording_picture);
  // More than 20 mostly blue pixels show the text drawn blue while recording.
  EXPECT_GT(count_pixels(*recording_picture).blue, 20);
}

// The icon and tool tip are read through the pane as the preferences program reads them.
TEST_F(HotkeyPaneTest, NameIconAndToolTipComeFromTheBundles) {
  const std::optional<platform::gfx::Surface> icon = pane_->paneIcon();
  ASSERT_TRUE(icon);
  // The icon is 32 pixels wide, and the pane cannot be resized either way.
  EXPECT_EQ(icon->width(), 32);
  EXPECT_FALSE(pane_->allowsHorizontalResizing());
  EXPECT_FALSE(pane_->allowsVerticalResizing());
  const std::optional<std::string> tip = pane_->paneToolTip();
  ASSERT_TRUE(tip);
  EXPECT_NE(tip->find("shortcut"), std::string::npos);
}

}  // namespace
}  // namespace hotkeypane_test
