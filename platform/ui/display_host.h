// The screen a program's windows are shown on, when there is one. Windows stay headless (their
// pictures and states are written as always); a display host attached to the program is told of
// every write and shows the window on a real display, and feeds what its user does back into
// the window's mouse and key events. At most one host per process, on the run loop it was
// attached with; without one, nothing here changes what a window does.
#pragma once

#include <optional>
#include <string>

#include "platform/gfx/surface.h"

namespace platform {
class RunLoop;
}

namespace platform::ui {

class Window;

class DisplayHost {
 public:
  virtual ~DisplayHost() = default;
  // `window` wrote its state; `picture` is what it shows now, nullptr when only its state was
  // written (the picture follows at the next full write) or it shows none while hidden.
  virtual void window_written(Window& window, const gfx::Surface* picture) = 0;
  // `window` is being destroyed.
  virtual void window_gone(Window& window) = 0;
};

// The program's host; nullptr when no display is attached.
DisplayHost* display_host();
// The host a window being shown goes to: when the display the program had went away, it is
// looked for again first (a display that came back is attached again).
DisplayHost* display_host_for_showing();

// Attaches the X11 display named by DISPLAY, served on `loop`, unless KEP_NO_DISPLAY is set
// (to anything but "" or "0") or no usable X server answers; the programs with windows call it
// as their control port starts. Attached, it also hands the display's screens to the programs
// this one starts (see adopt_display_screens). Later calls change nothing; false when no host
// is attached.
bool attach_display_host(RunLoop& loop);

// KEP_SCREENS in this process's environment from the X display's screens when it is unset and a
// display is usable (KEP_NO_DISPLAY as above), so this program and the ones it starts place
// windows and carets on the screens the user has. True when KEP_SCREENS is set afterwards.
bool adopt_display_screens();

}  // namespace platform::ui
