// Drawing for a screen that nothing composites. There an X server shows a window's pixels as
// they are, with no desktop behind them and no window opacity: a shadow or a see-through part
// of a picture would come out black. The display host turns opaque drawing on when no
// compositing manager runs; every window's picture (the one shown and the one written) then
// has each pixel either fully opaque or fully clear, so the host can cut the clear ones away
// with the window's shape, and window alpha is not shown. Off by default: pictures keep their
// alpha, as a compositor shows them.
#pragma once

#include "platform/gfx/surface.h"

namespace platform::ui {

void set_opaque_drawing(bool opaque);
bool opaque_drawing();

// Each pixel at least half opaque becomes its own colour fully opaque; each fainter one (a
// shadow, the outer edge of a rounded corner) becomes fully clear.
void drop_translucency(gfx::Surface& picture);

}  // namespace platform::ui
