// The entries of "MenuShortcut" as the pane reads and writes them.
#include "preferences/hotkeypane/shortcut_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace hotkeypane {
namespace {

// Allowed keys are one printable ASCII byte other than "0" and "|"; the refused cases cover empty
// and two-byte texts, control characters, the delete byte, a non-ASCII character, a lone byte
// above 0x7f and the nul byte.
TEST(ShortcutKeyTest, OnlyPrintableAsciiThatAnEntryCanHold) {
  struct Case {
    std::string key;
    bool allowed;
  };
  const Case cases[] = {
      {"S", true},  {"s", true},     {" ", true},      {"~", true},     {"!", true},
      {"1", true},  {"0", false},    {"|", false},     {"", false},     {"ab", false},
      {"\r", false}, {"\t", false},  {"\x1b", false},  {"\x7f", false}, {"é", false},
      {"\xc3", false}, {std::string(1, '\0'), false},
  };
  // A failing case prints its key, which for control characters may show as nothing.
  for (const Case& c : cases) EXPECT_EQ(is_shortcut_key(c.key), c.allowed) << "key " << c.key;
}

TEST(ReadEntryTest, TableOfEntries) {
  using Action = LoadedEntry::Action;
  struct Case {
    std::string entry;
    Action action;
    std::uint64_t modifiers;
    std::optional<char> key;
  };
  // Each row gives the entry, the action read, the modifier masks and the key; Keep and Clear rows
  // also need no modifiers and no key.
  const Case cases[] = {
      {"1001S", Action::Set, kControlMask | kShiftMask, 'S'},
      {"0100q", Action::Set, kCommandMask, 'q'},
      {"0010 ", Action::Set, kOptionMask, ' '},
      {"1111!", Action::Set, kShortcutMasks, '!'},
      // Any digit other than "0" counts as held.
      {"x0y0K", Action::Set, kControlMask | kOptionMask, 'K'},
      // No key can be "0", and none outside printable ASCII.
      {"10010", Action::Set, kControlMask | kShiftMask, std::nullopt},
      {"1001é", Action::Set, kControlMask | kShiftMask, std::nullopt},
      {"1001\t", Action::Set, kControlMask | kShiftMask, std::nullopt},
      // No modifier: no shortcut, whatever the key.
      {"00000", Action::Clear, 0, std::nullopt},
      {"0000x", Action::Clear, 0, std::nullopt},
      {"0000é", Action::Clear, 0, std::nullopt},
      // Not five characters: the field keeps what it has.
      {"", Action::Keep, 0, std::nullopt},
      {"1001", Action::Keep, 0, std::nullopt},
      {"1001SS", Action::Keep, 0, std::nullopt},
      {"é001SS", Action::Keep, 0, std::nullopt},
      {"1001\xc3", Action::Keep, 0, std::nullopt},
  };
  // All three fields are compared for each entry, so a Clear or Keep result carrying stray
  // modifiers fails too.
  for (const Case& c : cases) {
    const LoadedEntry loaded = read_entry(c.entry);
    EXPECT_EQ(loaded.action, c.action) << c.entry;
    EXPECT_EQ(loaded.modifiers, c.modifiers) << c.entry;
    EXPECT_EQ(loaded.key, c.key) << c.entry;
  }
}

TEST(WriteEntryTest, DigitsInControlCommandOptionShiftOrder) {
  // Control and Shift set the first and fourth digits, giving "1001".
  EXPECT_EQ(write_entry(kControlMask | kShiftMask, 'S'), "1001S");
  EXPECT_EQ(write_entry(kCommandMask, 'k'), "0100k");
  EXPECT_EQ(write_entry(kOptionMask, ' '), "0010 ");
  // No modifiers still writes the key, so "0000k" is written even though it reads back as Clear.
  EXPECT_EQ(write_entry(0, 'k'), "0000k");
  // Without a key the modifiers are dropped.
  EXPECT_EQ(write_entry(kShortcutMasks, std::nullopt), "00000");
  // Masks that are no modifier of a shortcut are not written.
  EXPECT_EQ(write_entry(0x10000 | kShiftMask, 'A'), "0001A");
}

TEST(WriteEntryTest, WhatIsWrittenReadsBack) {
  // The sixteen values cover every subset of the four modifiers, bits 1, 2, 4 and 8 standing for
  // Control, Command, Option and Shift.
  for (std::uint64_t modifiers = 0; modifiers < 16; ++modifiers) {
    const std::uint64_t masks = ((modifiers & 1) != 0 ? kControlMask : 0) |
                                ((modifiers & 2) != 0 ? kCommandMask : 0) |
                                ((modifiers & 4) != 0 ? kOptionMask : 0) |
                                ((modifiers & 8) != 0 ? kShiftMask : 0);
    const LoadedEntry loaded = read_entry(write_entry(masks, 'Z'));
    // With no modifier the entry is "0000Z", which reads as Clear rather than Set.
    if (masks == 0) {
      EXPECT_EQ(loaded.action, LoadedEntry::Action::Clear);
      continue;
    }
    EXPECT_EQ(loaded.action, LoadedEntry::Action::Set) << masks;
    EXPECT_EQ(loaded.modifiers, masks);
    EXPECT_EQ(loaded.key, 'Z');
  }
}

TEST(SplitSettingTest, DefaultsWithoutASettingAndEveryPieceWithOne) {
  EXPECT_EQ(split_setting(std::nullopt),
            (std::vector<std::string>{"1001S", "1001Y", "00000", "00000", "00000", "1001Q",
                                      "0001 "}));
  // An empty setting is one empty entry, not the defaults, which only a missing setting gives.
  EXPECT_EQ(split_setting(std::string()), (std::vector<std::string>{""}));
  // The trailing bar ends with an empty entry, and two bars in a row give an empty one between
  // them.
  EXPECT_EQ(split_setting(std::string("a||b|")),
            (std::vector<std::string>{"a", "", "b", ""}));
}

}  // namespace
}  // namespace hotkeypane
