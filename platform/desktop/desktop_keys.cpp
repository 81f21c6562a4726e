/*
 * Maps X keysyms and the X modifier state onto framework key strokes through fixed tables:
 * printable ASCII, keypad digits and F-keys by range, other keys by name lookup, and modifier
 * keysyms onto key codes, side bits and flags. ModifierKeys keeps the held side bits across calls,
 * so change() must see each modifier press and release in order for key_press() and later changes
 * to report the right sides.
 */
#include "platform/desktop/desktop_keys.h"

#include <string>
#include <string_view>

namespace platform::imk {
namespace {

struct NamedKeysym {
  std::uint32_t keysym;
  std::string_view name;  // as key_named() knows it
};

// Scanned in order, first match wins; several keysyms share a name (Tab and ISO_Left_Tab, the
// keypad with Num Lock off) so they type the same key.
constexpr NamedKeysym kNamedKeysyms[] = {
    {0xff0d, "ret"},   {0xff08, "bs"},    {0xff09, "tab"},   {0xfe20, "tab"},  // ISO_Left_Tab
    {0xff1b, "esc"},   {0xffff, "del"},   {0xff50, "home"},  {0xff51, "left"},
    {0xff52, "up"},    {0xff53, "right"}, {0xff54, "down"},  {0xff55, "pgup"},
    {0xff56, "pgdn"},  {0xff57, "end"},   {0xff6a, "help"},  {0xff8d, "enter"},
    {0xff80, "space"}, {0xffaa, "kp*"},   {0xffab, "kp+"},   {0xffad, "kp-"},
    {0xffae, "kp."},   {0xffaf, "kp/"},   {0xffbd, "kp="},
    // The keypad with Num Lock off.
    {0xff95, "home"},  {0xff96, "left"},  {0xff97, "up"},    {0xff98, "right"},
    {0xff99, "down"},  {0xff9a, "pgup"},  {0xff9b, "pgdn"},  {0xff9c, "end"},
    {0xff9f, "del"},
};

// Inclusive ranges turned into names arithmetically: keypad 0xffb3 gives "kp3", and 0xffc0 gives
// "f3" (0xffc0 - 0xffbe + 1).
constexpr std::uint32_t kKeypad0 = 0xffb0, kKeypad9 = 0xffb9;
constexpr std::uint32_t kF1 = 0xffbe, kF15 = 0xffcc;
// Handled apart from kModifierKeys: Caps Lock toggles at its press and has no side bit.
constexpr std::uint32_t kCapsLockKeysym = 0xffe5;

struct ModifierKey {
  std::uint32_t keysym;
  std::uint16_t key_code;
  std::uint64_t side_bit;
  std::uint64_t flag;
};

// Alt and Meta of one side share key code and side bit, so either counts as that side's option
// key.
constexpr ModifierKey kModifierKeys[] = {
    {0xffe1, kKeyLeftShift, kLeftShiftBit, kShiftFlag},        // Shift_L
    {0xffe2, kKeyRightShift, kRightShiftBit, kShiftFlag},      // Shift_R
    {0xffe3, kKeyLeftControl, kLeftControlBit, kControlFlag},  // Control_L
    {0xffe4, 62, kRightControlBit, kControlFlag},              // Control_R
    {0xffe9, 58, kLeftOptionBit, kOptionFlag},                 // Alt_L
    {0xffe7, 58, kLeftOptionBit, kOptionFlag},                 // Meta_L
    {0xffea, 61, kRightOptionBit, kOptionFlag},                // Alt_R
    {0xffe8, 61, kRightOptionBit, kOptionFlag},                // Meta_R
    {0xffeb, 55, kLeftCommandBit, kCommandFlag},               // Super_L
    {0xffec, 54, kRightCommandBit, kCommandFlag},              // Super_R
};

const ModifierKey* modifier_key(std::uint32_t keysym) {
  for (const ModifierKey& key : kModifierKeys) {
    if (key.keysym == keysym) return &key;
  }
  return nullptr;
}

struct StateFlag {
  std::uint32_t x_mask;
  std::uint64_t flag;
};

// Any X state bit not listed here is dropped from the flags.
constexpr StateFlag kStateFlags[] = {
    {kXShiftMask, kShiftFlag},  {kXLockMask, kCapsLockFlag}, {kXControlMask, kControlFlag},
    {kXMod1Mask, kOptionFlag},  {kXMod4Mask, kCommandFlag},
};

// Every side bit of one modifier: for kShiftFlag, both Shift bits.
std::uint64_t side_bits_of(std::uint64_t flag) {
  std::uint64_t bits = 0;
  for (const ModifierKey& key : kModifierKeys) {
    if (key.flag == flag) bits |= key.side_bit;
  }
  return bits;
}

std::optional<KeyStroke> unmodified_key(std::uint32_t keysym) {
  // Tested first, so the space keysym 0x20 goes through key_for_character() while keypad space
  // 0xff80 goes by name.
  if (keysym >= 0x20 && keysym <= 0x7e) return key_for_character(static_cast<char>(keysym));
  if (keysym >= kKeypad0 && keysym <= kKeypad9) {
    return key_named(std::string("kp").append(std::to_string(keysym - kKeypad0)));
  }
  if (keysym >= kF1 && keysym <= kF15) {
    return key_named(std::string("f").append(std::to_string(keysym - kF1 + 1)));
  }
  for (const NamedKeysym& named : kNamedKeysyms) {
    if (named.keysym == keysym) return key_named(named.name);
  }
  return std::nullopt;
}

}  // namespace

std::uint64_t state_flags(std::uint32_t x_state) {
  std::uint64_t flags = 0;
  for (const StateFlag& entry : kStateFlags) {
    if ((x_state & entry.x_mask) != 0) flags |= entry.flag;
  }
  return flags;
}

std::optional<KeyStroke> key_for_keysym(std::uint32_t keysym, std::uint32_t x_state) {
  std::optional<KeyStroke> key = unmodified_key(keysym);
  if (!key) return std::nullopt;
  key->modifier_flags = state_flags(x_state);  // the sides are ModifierKeys' to add
  // Only the characters change, not the key code: 'a' (0x61) & 0x1f gives 0x01, 'Z' (0x5a) gives
  // 0x1a.
  const char letter = key->characters.size() == 1 ? key->characters[0] : '\0';
  const bool is_letter = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
  if ((x_state & kXControlMask) != 0 && is_letter) {
    key->characters = std::string(1, static_cast<char>(letter & 0x1f));
  }
  return key;
}

std::optional<FlagsChange> ModifierKeys::change(std::uint32_t keysym, std::uint32_t x_state,
                                                bool released) {
  std::uint64_t flags = state_flags(x_state);
  if (keysym == kCapsLockKeysym) {
    if (released) return std::nullopt;
    // The state is from before the press, so the new lock is the old one flipped.
    return FlagsChange{kKeyCapsLock, with_sides(flags ^ kCapsLockFlag)};
  }
  const ModifierKey* key = modifier_key(keysym);
  if (key == nullptr) return std::nullopt;
  if (released) {
    // Only this side's bit changes; the other side's key may still hold the modifier.
    held_sides_ &= ~key->side_bit;
  } else {
    held_sides_ |= key->side_bit;
  }
  // The state is the one before the change: this modifier is down when a key of it is held.
  flags &= ~key->flag;
  // With both Shift keys down, releasing the left leaves the right's bit, so Shift stays in the
  // flags.
  if ((held_sides_ & side_bits_of(key->flag)) != 0) flags |= key->flag;
  return FlagsChange{key->key_code, with_sides(flags)};
}

std::optional<KeyStroke> ModifierKeys::key_press(std::uint32_t keysym,
                                                 std::uint32_t x_state) const {
  std::optional<KeyStroke> key = key_for_keysym(keysym, x_state);
  if (key) key->modifier_flags = with_sides(key->modifier_flags);
  return key;
}

std::uint64_t ModifierKeys::with_sides(std::uint64_t flags) const {
  std::uint64_t sides = 0;
  for (const ModifierKey& key : kModifierKeys) {
    // A held side is reported only while its modifier's flag is in `flags`, so a side whose
    // modifier the state shows off is left out.
    if ((flags & key.flag) != 0) sides |= held_sides_ & key.side_bit;
  }
  return flags | sides;
}

}  // namespace platform::imk
