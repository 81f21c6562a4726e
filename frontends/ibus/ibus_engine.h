// The IBus engine of the system: a GObject engine whose calls go to the one desktop session of
// the program, whichever engine object IBus calls them on.
#pragma once

#include <ibus.h>

#include "platform/desktop/desktop_session.h"

namespace kep_ibus {

// The engine type; its objects need set_up() to have been called.
GType engine_type();

// The session every engine object uses; the front end's texts go to the engine of the focused
// context. Watches the session's connections from the default GLib main context.
void set_up(const platform::imk::DesktopOptions& options);

// An engine object for IBus's factory: one that takes focus ids, so that each input context is
// told apart.
IBusEngine* create_engine(GDBusConnection* connection, const char* engine_name);

}  // namespace kep_ibus
