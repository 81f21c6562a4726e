// The desktop key table: X keysyms and states to the system's key codes, characters and flags.
#include <gtest/gtest.h>

#include "platform/desktop/desktop_keys.h"

namespace platform::imk {
namespace {

// One row of the key table; an empty `expected` means the keysym has no key code in the system's
// tables, so the session leaves the key to the application.
struct KeysymCase {
  std::uint32_t keysym;
  std::uint32_t x_state;
  std::optional<KeyStroke> expected;
};

// The rows cover plain, shifted and Caps Lock letters, punctuation, editing and function keys,
// keypad keys, and Control, Option and Command combinations; the keypad's arrow row expects the
// same stroke as the main Left key.
TEST(DesktopKeysTest, KeysymsBecomeTheSystemsKeys) {
  const KeysymCase cases[] = {
      {'n', 0, KeyStroke{"n", 45, 0}},
      {'N', kXShiftMask, KeyStroke{"N", 45, kShiftFlag}},
      {'A', kXLockMask, KeyStroke{"A", 0, kCapsLockFlag}},
      {'1', 0, KeyStroke{"1", 18, 0}},
      {'!', kXShiftMask, KeyStroke{"!", 18, kShiftFlag}},
      {',', 0, KeyStroke{",", 43, 0}},
      {' ', 0, KeyStroke{" ", kKeySpace, 0}},
      {0xff0d, 0, KeyStroke{"\r", kKeyReturn, 0}},
      {0xff08, 0, KeyStroke{"\x7f", kKeyDelete, 0}},
      {0xff09, 0, KeyStroke{"\t", kKeyTab, 0}},
      {0xff1b, 0, KeyStroke{"\x1b", kKeyEscape, 0}},
      {0xffff, 0, KeyStroke{"\xef\x9c\xa8", kKeyForwardDelete, 0}},
      {0xff51, 0, KeyStroke{"\xef\x9c\x82", kKeyLeft, 0}},
      {0xff56, 0, KeyStroke{"\xef\x9c\xad", kKeyPageDown, 0}},
      {0xff50, 0, KeyStroke{"\xef\x9c\xa9", kKeyHome, 0}},
      {0xffbe, 0, KeyStroke{"\xef\x9c\x84", kKeyF1, 0}},
      {0xffc7, 0, KeyStroke{"\xef\x9c\x8d", kKeyF10, 0}},
      {0xffb7, 0, KeyStroke{"7", 89, 0}},
      {0xffab, 0, KeyStroke{"+", 69, 0}},
      {0xff8d, 0, KeyStroke{"\x03", kKeyKeypadEnter, 0}},
      {0xff96, 0, KeyStroke{"\xef\x9c\x82", kKeyLeft, 0}},
      // Control+letter types the control character; Control with anything else keeps its own.
      {'a', kXControlMask, KeyStroke{"\x01", 0, kControlFlag}},
      {'c', kXControlMask, KeyStroke{"\x03", 8, kControlFlag}},
      {'V', kXControlMask | kXShiftMask, KeyStroke{"\x16", 9, kControlFlag | kShiftFlag}},
      {'z', kXControlMask, KeyStroke{"\x1a", 6, kControlFlag}},
      {'1', kXControlMask, KeyStroke{"1", 18, kControlFlag}},
      {'a', kXMod1Mask | kXMod4Mask, KeyStroke{"a", 0, kOptionFlag | kCommandFlag}},
      // No key in the system's tables: the application gets it.
      {0xe9, 0, std::nullopt},        // eacute
      {0x10020ac, 0, std::nullopt},   // the euro sign as a Unicode keysym
      {0xffe1, 0, std::nullopt},      // Shift_L is a modifier
  };
  // Each row is checked on its own: no state carries from one keysym to the next.
  for (const KeysymCase& test : cases) {
    // Names the failing row's keysym in the failure message, since the table rows have no names of
    // their own.
    SCOPED_TRACE(test.keysym);
    // Compares optionals, so a row expecting no key fails if any stroke comes back, and the
    // reverse.
    EXPECT_EQ(key_for_keysym(test.keysym, test.x_state), test.expected);
  }
}

// One event for a modifier key; `x_state` is the state the event carries, which still includes the
// modifier being released, as the Shift_L release row shows.
struct ModifierStep {
  std::uint32_t keysym;
  std::uint32_t x_state;
  bool released;
  std::optional<FlagsChange> expected;
};

// The steps run in order against one ModifierKeys, so each expected value depends on the sides
// held from earlier rows: Shift_L down, then Shift_R down, sets both side bits; releasing Shift_L
// then leaves kShiftFlag with only kRightShiftBit.
TEST(DesktopKeysTest, ModifierKeysReportTheirChangeWithTheSideBitsOfTheKeysHeld) {
  const ModifierStep steps[] = {
      {0xffe1, 0, false, FlagsChange{kKeyLeftShift, kShiftFlag | kLeftShiftBit}},
      {0xffe2, kXShiftMask, false,
       FlagsChange{kKeyRightShift, kShiftFlag | kLeftShiftBit | kRightShiftBit}},
      {0xffe1, kXShiftMask, true, FlagsChange{kKeyLeftShift, kShiftFlag | kRightShiftBit}},
      {0xffe2, kXShiftMask, true, FlagsChange{kKeyRightShift, 0}},
      {0xffe4, 0, false, FlagsChange{62, kControlFlag | kRightControlBit}},
      {0xffe9, kXControlMask, false,
       FlagsChange{58, kControlFlag | kRightControlBit | kOptionFlag | kLeftOptionBit}},
      {0xffe9, kXControlMask | kXMod1Mask, true,
       FlagsChange{58, kControlFlag | kRightControlBit}},
      {0xffe4, kXControlMask, true, FlagsChange{62, 0}},
      {0xffec, 0, false, FlagsChange{54, kCommandFlag | kRightCommandBit}},
      {0xffec, kXMod4Mask, true, FlagsChange{54, 0}},
      // Caps Lock changes at its press; its release is no change.
      {0xffe5, 0, false, FlagsChange{kKeyCapsLock, kCapsLockFlag}},
      {0xffe5, kXLockMask, true, std::nullopt},
      {0xffe5, kXLockMask, false, FlagsChange{kKeyCapsLock, 0}},
      {'a', 0, false, std::nullopt},
  };
  // Declared outside the loop so that the held sides it tracks carry from one step to the next.
  ModifierKeys modifiers;
  for (const ModifierStep& step : steps) {
    SCOPED_TRACE(std::to_string(step.keysym) + (step.released ? " up" : " down"));
    EXPECT_EQ(modifiers.change(step.keysym, step.x_state, step.released), step.expected);
  }
}

// The side bit comes from what ModifierKeys last saw, but it is added only while the event's own
// state still shows the modifier.
TEST(DesktopKeysTest, AKeyPressCarriesTheSideOfItsModifierWhileTheStateShowsIt) {
  ModifierKeys modifiers;
  // The state is 0 here because it is the state before this press.
  modifiers.change(0xffe2, 0, false);  // Shift_R down
  EXPECT_EQ(modifiers.key_press('A', kXShiftMask),
            (KeyStroke{"A", 0, kShiftFlag | kRightShiftBit}));
  // Released while another program had the keyboard: the state no longer shows Shift.
  EXPECT_EQ(modifiers.key_press('a', 0), (KeyStroke{"a", 0, 0}));
}

}  // namespace
}  // namespace platform::imk
