// fcitx5's key states as the X state the shared key table reads.
#include "fcitx_keys.h"

#include <gtest/gtest.h>

#include "platform/desktop/desktop_keys.h"

namespace kep_fcitx5 {
namespace {

using fcitx::KeyState;
using namespace platform::imk;

TEST(FcitxKeysTest, ModifierStatesBecomeXStateBits) {
  struct Case {
    fcitx::KeyStates states;
    std::uint32_t x_state;
  };
  const Case cases[] = {
      {KeyState::NoState, 0},
      {KeyState::Shift, kXShiftMask},
      {KeyState::CapsLock, kXLockMask},
      {KeyState::Ctrl, kXControlMask},
      {KeyState::Alt, kXMod1Mask},
      {KeyState::Super, kXMod4Mask},
      {KeyState::Super2, kXMod4Mask},  // GTK's virtual Super
      {fcitx::KeyStates{KeyState::Ctrl, KeyState::Shift, KeyState::CapsLock},
       kXControlMask | kXShiftMask | kXLockMask},
      // No modifier of the system: Num Lock, Hyper, a mouse button, fcitx5's own marks.
      {fcitx::KeyStates{KeyState::NumLock, KeyState::Hyper, KeyState::MousePressed,
                        KeyState::HandledMask, KeyState::Repeat},
       0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(x_state_of(c.states), c.x_state) << static_cast<std::uint32_t>(c.states);
  }
}

}  // namespace
}  // namespace kep_fcitx5
