// A candidate chosen with the mouse in a framework's own candidate list: typed into the session
// as the key its label names (a digit), as if pressed and released on the keyboard.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/desktop/desktop_session.h"
#include "platform/imk/input_method.h"

namespace platform::imk {

// The key id of a key typed for a click: X key codes start at 8, so it is never that of a key
// held on the keyboard.
inline constexpr std::uint32_t kClickKeyId = 0;

// Types `keysym` (a candidate's selection key, candidate_selection_keysym()) in the focused
// context under the Caps Lock of `x_state` alone: the modifiers held while clicking do not
// change the key chosen.
void type_selection_key(DesktopSession& session, std::uint32_t keysym, std::uint32_t x_state,
                        DesktopSession::Clock::time_point now);

// A click on the `index`th candidate (from 0) of the shown `page`: its selection key typed.
// False, nothing typed, past the page's end or for a label that is no key.
bool click_candidate(DesktopSession& session, const CandidatePage& page, std::size_t index,
                     std::uint32_t x_state, DesktopSession::Clock::time_point now);

}  // namespace platform::imk
