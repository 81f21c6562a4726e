// One entry of the "MenuShortcut" setting: four digits for Control, Command, Option and Shift
// ("1" held, "0" not) and the key, five characters in all. Seven entries joined by "|" make the
// setting, one per shortcut of the input menu, in the order the server numbers them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hotkeypane {

inline constexpr std::size_t kShortcutCount = 7;
inline constexpr const char* kMenuShortcutKey = "MenuShortcut";
// What the server falls back to for an entry it cannot use, and the pane shows without the
// setting: Control+Shift with S, Y and Q for entries 1, 2 and 6, Shift+space for entry 7.
inline constexpr std::array<const char*, kShortcutCount> kDefaultEntries = {
    "1001S", "1001Y", "00000", "00000", "00000", "1001Q", "0001 "};

// The modifier masks a shortcut keeps, as key events carry them.
inline constexpr std::uint64_t kShiftMask = 0x20000;
inline constexpr std::uint64_t kControlMask = 0x40000;
inline constexpr std::uint64_t kOptionMask = 0x80000;
inline constexpr std::uint64_t kCommandMask = 0x100000;
inline constexpr std::uint64_t kShortcutMasks = kShiftMask | kControlMask | kOptionMask | kCommandMask;

// A key a shortcut may have: one printable ASCII character other than "|", which separates the
// entries, and "0", which an entry reads as no key. Anything else could not be stored as the one
// byte the server reads.
bool is_shortcut_key(std::string_view key);

// What an entry of the setting asks of its field.
struct LoadedEntry {
  enum class Action { Keep, Clear, Set } action = Action::Keep;
  std::uint64_t modifiers = 0;
  std::optional<char> key;  // none: the field shows its modifiers without a key
};

// Keep for an entry that is not five characters of UTF-8; Clear for "0000" and anything; Set
// otherwise, every digit other than "0" counting as held, with the key when it is one a
// shortcut may have.
LoadedEntry read_entry(std::string_view entry);

// "00000" without a key; otherwise the four digits of `modifiers` and the key.
std::string write_entry(std::uint64_t modifiers, std::optional<char> key);

// The setting split at "|"; the default entries when there is none.
std::vector<std::string> split_setting(const std::optional<std::string>& setting);

}  // namespace hotkeypane
