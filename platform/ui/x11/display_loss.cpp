// A display that goes away (its server ends, its connection breaks) ends nothing: Xlib's I/O
// error would end the program, so the host takes it instead, stops talking to the display and
// leaves the program headless, its windows' pictures and states written as before.
#include <unistd.h>

#include <cstdio>

#include "platform/ui/display_host_install.h"
#include "platform/ui/x11/host.h"

#include <X11/Xlib.h>

namespace platform::ui::x11 {
namespace {

// Xlib's report, without its default end of the program (the exit handler below decides).
int note_io_error(Display*) { return 0; }

void on_io_error_exit(Display*, void* host) { static_cast<Host*>(host)->display_lost(); }

}  // namespace

void Host::watch_for_display_loss() {
  XSetIOErrorHandler(note_io_error);
  XSetIOErrorExitHandler(display_, on_io_error_exit, this);
}

void Host::display_lost() {
  if (lost_) return;
  lost_ = true;
  std::fprintf(stderr, "display host: the display went away; windows are no longer shown on "
                       "a screen\n");
  loop_.remove_fd(source_);
  source_ = 0;
  // Xlib talks no more on the connection; its descriptor is of no use to anyone.
  ::close(ConnectionNumber(display_));
  // Dropped from the loop, never while a handler of this host's may still be running.
  loop_.perform([] { drop_lost_display_host(); });
}

}  // namespace platform::ui::x11
