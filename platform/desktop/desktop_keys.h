// Keys as a desktop's input-method bus reports them (X keysyms and the X modifier state) turned
// into what the framework carries: the system's virtual key codes, its characters and its
// modifier flags with their side bits. Shared by every desktop front end.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/imk/keys.h"

namespace platform::imk {

// The X modifier state bits the desktop buses report.
inline constexpr std::uint32_t kXShiftMask = 1u << 0;
inline constexpr std::uint32_t kXLockMask = 1u << 1;
inline constexpr std::uint32_t kXControlMask = 1u << 2;
inline constexpr std::uint32_t kXMod1Mask = 1u << 3;  // Alt
inline constexpr std::uint32_t kXMod4Mask = 1u << 6;  // Super

// The framework's modifier flags (keys.h) of the modifiers an X state holds, without side bits:
// what a key or a click carries.
std::uint64_t state_flags(std::uint32_t x_state);

// The key press of `keysym` under `x_state`, with the flags of the state: printable ASCII,
// Return, BackSpace, Tab, Escape, Delete, arrows, Home/End/Page Up/Down, Help, F1-F15 and the
// keypad. Control+letter types its control character (0x01-0x1A), as the system's clients
// report it, so that the server lets Ctrl+A/C/V through to the application. nullopt for a keysym
// with no key in the system's tables (modifiers included): the application gets it unseen.
std::optional<KeyStroke> key_for_keysym(std::uint32_t keysym, std::uint32_t x_state);

// A modifier key's change as the framework reports it.
struct FlagsChange {
  std::uint16_t key_code = 0;
  std::uint64_t modifier_flags = 0;
  friend bool operator==(const FlagsChange&, const FlagsChange&) = default;
};

// The modifier keys held, by side: the X state says which modifiers are down, never which
// side's key holds them. One per keyboard, whichever context has the focus.
class ModifierKeys {
 public:
  // The change a press or release of `keysym` makes, `x_state` being the state before it (as X
  // reports it). nullopt for a key that is not a modifier, and for the release of Caps Lock
  // (the lock changes at its press).
  std::optional<FlagsChange> change(std::uint32_t keysym, std::uint32_t x_state, bool released);

  // key_for_keysym(), its flags with the side bits of the held modifier keys whose modifier the
  // state still shows.
  std::optional<KeyStroke> key_press(std::uint32_t keysym, std::uint32_t x_state) const;

 private:
  // `flags` with the side bits of the held keys of the modifiers it has.
  std::uint64_t with_sides(std::uint64_t flags) const;

  std::uint64_t held_sides_ = 0;
};

}  // namespace platform::imk
