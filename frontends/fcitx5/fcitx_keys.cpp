/*
 * Maps fcitx5's key state flags to X modifier bits through a fixed table, OR-ing in the mask of
 * each flag that is set.
 */
#include "fcitx_keys.h"

#include "platform/desktop/desktop_keys.h"

namespace kep_fcitx5 {

std::uint32_t x_state_of(fcitx::KeyStates states) {
  using fcitx::KeyState;
  struct Bit {
    KeyState state;
    std::uint32_t x_mask;
  };
  // Super and Super2 both give Mod4, so a key with either or both has the same X state.
  static constexpr Bit kBits[] = {
      {KeyState::Shift, platform::imk::kXShiftMask},  {KeyState::CapsLock, platform::imk::kXLockMask},
      {KeyState::Ctrl, platform::imk::kXControlMask}, {KeyState::Alt, platform::imk::kXMod1Mask},
      {KeyState::Super, platform::imk::kXMod4Mask},   {KeyState::Super2, platform::imk::kXMod4Mask},
  };
  std::uint32_t x_state = 0;
  for (const Bit& bit : kBits) {
    if (states.test(bit.state)) x_state |= bit.x_mask;
  }
  return x_state;
}

}  // namespace kep_fcitx5
