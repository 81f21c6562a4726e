// The candidate window's page as fcitx5's own candidate list, for desktops where that window
// cannot be put at the caret: fcitx5's panel then shows the same candidates, numbered as the
// window numbers them, and choosing one types its number.
#pragma once

#include <fcitx/candidatelist.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/imk/candidate_page.h"

namespace kep_fcitx5 {

// Types the digit (an X keysym) that selects a candidate, in the context it was chosen in.
using TypeDigit = std::function<void(fcitx::InputContext* context, std::uint32_t keysym)>;

// One page holding the page's candidates with their numbering as labels, laid out in a row as
// the window shows them, no cursor (the window marks none); nullptr while the page shows nothing
// or the window shows it on the screen itself.
std::unique_ptr<fcitx::CommonCandidateList> candidate_list_for(
    const platform::imk::WindowPage& page, TypeDigit type_digit);

}  // namespace kep_fcitx5
