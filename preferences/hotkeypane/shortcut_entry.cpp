/*
 * Reads and writes the five-character entries of the menu shortcut setting, and splits the setting
 * into entries. read_entry checks the text is UTF-8, cuts it into characters with characters_of
 * and maps the four digits through kDigitMasks. write_entry walks the same masks, so what it
 * writes reads back with the same modifiers and key.
 */
#include "preferences/hotkeypane/shortcut_entry.h"

#include "platform/text.h"

namespace hotkeypane {
namespace {

constexpr std::size_t kEntryLength = 5;
constexpr std::size_t kDigitCount = 4;
// The digits' order in an entry.
constexpr std::array<std::uint64_t, kDigitCount> kDigitMasks = {kControlMask, kCommandMask,
                                                                kOptionMask, kShiftMask};

// The characters of valid UTF-8 text, one view each.
std::vector<std::string_view> characters_of(std::string_view text) {
  std::vector<std::string_view> characters;
  while (!text.empty()) {
    std::size_t length = 1;
    // A lead byte and the following bytes of the form 10xxxxxx make one character, so "é" is one
    // view; this relies on read_entry checking for valid UTF-8 first.
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xc0) == 0x80) {
      ++length;
    }
    characters.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return characters;
}

}  // namespace

bool is_shortcut_key(std::string_view key) {
  // Bytes of 0x80 and above fail one of the two bounds whether char is signed or not, so any byte
  // of a multi-byte character is refused.
  return key.size() == 1 && key[0] >= 0x20 && key[0] < 0x7f && key[0] != '|' && key[0] != '0';
}

LoadedEntry read_entry(std::string_view entry) {
  LoadedEntry loaded;
  // A stray byte such as a lone lead byte makes the entry Keep, leaving the field as it was.
  if (!platform::text::is_valid_utf8(entry)) return loaded;
  const std::vector<std::string_view> characters = characters_of(entry);
  // Counted in characters, not bytes: "1001é" is six bytes but five characters, so it passes and
  // reaches the key check.
  if (characters.size() != kEntryLength) return loaded;
  loaded.action = LoadedEntry::Action::Clear;
  for (std::size_t i = 0; i < kDigitCount; ++i) {
    // Any character other than "0" counts as held, so "x0y0K" gives Control and Option.
    if (characters[i] != "0") {
      loaded.modifiers |= kDigitMasks[i];
      loaded.action = LoadedEntry::Action::Set;
    }
  }
  // All four digits "0" clears the field whatever the fifth character is, e.g. "0000x".
  if (loaded.action == LoadedEntry::Action::Clear) return loaded;
  // A fifth character no shortcut may have leaves the key empty while the action stays Set.
  if (is_shortcut_key(characters[kDigitCount])) loaded.key = characters[kDigitCount][0];
  return loaded;
}

std::string write_entry(std::uint64_t modifiers, std::optional<char> key) {
  // Without a key the modifiers are dropped too.
  if (!key) return "00000";
  std::string entry;
  // Bits outside the four masks are never written.
  for (std::uint64_t mask : kDigitMasks) entry += (modifiers & mask) != 0 ? '1' : '0';
  entry += *key;
  return entry;
}

std::vector<std::string> split_setting(const std::optional<std::string>& setting) {
  if (!setting) return {kDefaultEntries.begin(), kDefaultEntries.end()};
  std::vector<std::string> entries;
  std::string_view rest = *setting;
  // Each "|" ends one entry, so "" gives one empty entry and "a||b|" gives "a", "", "b", "".
  while (true) {
    const std::size_t bar = rest.find('|');
    entries.emplace_back(rest.substr(0, bar));
    if (bar == std::string_view::npos) return entries;
    rest.remove_prefix(bar + 1);
  }
}

}  // namespace hotkeypane
