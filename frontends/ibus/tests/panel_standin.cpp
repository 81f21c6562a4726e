// ibus_panel_standin STATE: IBus's panel as a test drives it. Owns the panel's bus name, so
// ibus-daemon sends it the focused engine's properties (the items of the menu a panel shows),
// and writes them to STATE ("KEY<TAB>LABEL" lines, rewritten whole at each registration; empty
// once the name is owned).
// Reads commands from its standard input, one a line:
//   activate KEY   the property KEY chosen, as IBus's panel reports a click on its menu item
// Ends when its input ends or the daemon goes. Run inside the session of a private ibus-daemon
// started with --panel=disable.
#include <ibus.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "panel_standin.h"

namespace {

constexpr const char* kProgram = "ibus_panel_standin";
const char* state_path = nullptr;

void on_register_properties(IBusPanelService*, IBusPropList* properties, gpointer) {
  std::string text;
  for (guint i = 0;; ++i) {
    IBusProperty* property = ibus_prop_list_get(properties, i);
    if (property == nullptr) break;
    IBusText* label = ibus_property_get_label(property);
    text += ibus_property_get_key(property);
    text += '\t';
    text += label != nullptr ? ibus_text_get_text(label) : "";
    text += '\n';
  }
  kep_standin::write_state(kProgram, state_path, text);
}

void on_disconnected(IBusBus*, gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string_view(argv[1]) == "--help") {
    std::fprintf(argc == 2 ? stdout : stderr,
                 "usage: ibus_panel_standin STATE\n"
                 "IBus's panel for a test: writes the registered properties to STATE and\n"
                 "activates the property named by each \"activate KEY\" line of its input.\n");
    return argc == 2 ? 0 : 2;
  }
  state_path = argv[1];
  ibus_init();
  IBusBus* bus = ibus_bus_new();
  if (!ibus_bus_is_connected(bus)) {
    std::fprintf(stderr, "ibus_panel_standin: no IBus daemon to connect to\n");
    return 1;
  }
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_signal_connect(bus, "disconnected", G_CALLBACK(on_disconnected), loop);
  IBusPanelService* panel = ibus_panel_service_new(ibus_bus_get_connection(bus));
  g_signal_connect(panel, "register-properties", G_CALLBACK(on_register_properties), nullptr);
  const guint reply = ibus_bus_request_name(
      bus, IBUS_SERVICE_PANEL, IBUS_BUS_NAME_FLAG_ALLOW_REPLACEMENT | IBUS_BUS_NAME_FLAG_REPLACE_EXISTING);
  if (reply != IBUS_BUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
    std::fprintf(stderr, "ibus_panel_standin: the panel's name %s is not ours (%u)\n",
                 IBUS_SERVICE_PANEL, reply);
    return 1;
  }
  // The name is ours: the daemon sends the properties here from now on.
  kep_standin::write_state(kProgram, state_path, "");
  kep_standin::serve_commands(kProgram, loop, [panel](const std::string& key) {
    ibus_panel_service_property_activate(panel, key.c_str(), PROP_STATE_UNCHECKED);
  });
  g_main_loop_run(loop);
  return 0;
}
