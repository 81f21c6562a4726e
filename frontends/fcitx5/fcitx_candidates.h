// The server's candidate page as fcitx5's own candidate list, for desktops where the candidate
// window cannot be put at the caret: fcitx5's panel then shows the same candidates with their
// labels, and choosing one types its selection key.
#pragma once

#include <fcitx/candidatelist.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/imk/input_method.h"

namespace kep_fcitx5 {

// Types the key (an X keysym) that selects a candidate, in the context it was chosen in.
using TypeKey = std::function<void(fcitx::InputContext* context, std::uint32_t keysym)>;

// One page holding the page's candidates (each whole, its comment after it) with their labels,
// laid out in a row as the window shows them, no cursor (the window marks none); nullptr for a
// page without candidates.
std::unique_ptr<fcitx::CommonCandidateList> candidate_list_for(
    const platform::imk::CandidatePage& page, TypeKey type_key);

}  // namespace kep_fcitx5
