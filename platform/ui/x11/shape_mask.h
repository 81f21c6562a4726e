// Which pixels of a picture an X window shows where nothing composites: a window drawn opaquely
// (opaque_drawing) has pixels either fully opaque or fully clear, and the clear ones are cut out
// of the window's shape so that what lies behind shows through instead of black.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/surface.h"

namespace platform::ui::x11 {

// The picture's non-clear pixels as an X bitmap (rows of whole bytes, the first pixel in a
// byte's lowest bit); empty when no pixel is clear, so the window needs no shape.
std::vector<std::uint8_t> shape_mask(const gfx::Surface& picture);

}  // namespace platform::ui::x11
