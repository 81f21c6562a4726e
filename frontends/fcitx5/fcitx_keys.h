// fcitx5's key states as the shared key table reads them (the X modifier state).
#pragma once

#include <fcitx-utils/key.h>

#include <cstdint>

namespace kep_fcitx5 {

// Shift, Caps Lock, Control, Alt and Super (GTK's virtual Super too) as X state bits; the
// others (Num Lock, Hyper, mouse buttons, fcitx5's own marks) are no modifier of the system.
std::uint32_t x_state_of(fcitx::KeyStates states);

}  // namespace kep_fcitx5
