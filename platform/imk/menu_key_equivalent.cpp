/*
 * Finds the menu item whose key equivalent a key-down types, so that a shortcut can be answered
 * before the key reaches the controller.
 */
#include "platform/imk/menu_key_equivalent.h"

#include <string>
#include <string_view>

namespace platform::imk {
namespace {

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool types_key_equivalent(std::string_view key_equivalent, const Event& event) {
  if (key_equivalent == " ") return event.key_code == kKeySpace;
  if (key_equivalent.size() == 1 && event.characters.size() == 1) {
    return lower_ascii(key_equivalent[0]) == lower_ascii(event.characters[0]);
  }
  return key_equivalent == event.characters;
}

// Caps Lock is left out of both sides of the comparison: it neither makes a key a shortcut nor
// stops one from matching.
constexpr std::uint64_t kShortcutFlags = kDeviceIndependentFlags & ~kCapsLockFlag;

}  // namespace

bool may_be_menu_key(const Event& event) {
  return event.type == EventType::KeyDown && (event.modifier_flags & kShortcutFlags) != 0;
}

std::optional<int> menu_item_for_key(const std::vector<MenuItem>& menu, const Event& event) {
  if (!may_be_menu_key(event)) return std::nullopt;
  const std::uint64_t pressed = event.modifier_flags & kShortcutFlags;
  for (const MenuItem& item : menu) {
    if (!item.enabled || item.separator || item.key_equivalent.empty()) continue;
    const std::uint64_t wanted = item.key_modifiers & kShortcutFlags;
    // The modifiers must be equal: an item on Command+Shift does not answer Command alone. The
    // first match in menu order wins.
    if (wanted == 0 || wanted != pressed) continue;
    if (types_key_equivalent(item.key_equivalent, event)) return item.tag;
  }
  return std::nullopt;
}

}  // namespace platform::imk
