// fcitx5_kimpanel_standin STATE: a desktop's input-method panel, as fcitx5's kimpanel addon
// talks to it on the session bus, for a test. Owns the panel's name, announces itself, and
// writes the properties fcitx5 registers (its status area: the input method's menu items) to
// STATE as "KEY<TAB>LABEL" lines, rewritten whole at each registration (empty once the name is
// owned). Reads commands from its standard input, one a line:
//   activate KEY   the property KEY chosen, as the panel reports a click on its menu item
// Ends when its input ends or the bus goes. Run inside the session of a private fcitx5 that
// loads the kimpanel addon.
#include <gio/gio.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "panel_standin.h"

namespace {

constexpr const char* kPanelName = "org.kde.impanel";
constexpr const char* kPanelPath = "/org/kde/impanel";
constexpr const char* kPanelInterface = "org.kde.impanel";
constexpr const char* kInputMethodInterface = "org.kde.kimpanel.inputmethod";

constexpr const char* kProgram = "fcitx5_kimpanel_standin";
const char* state_path = nullptr;
GDBusConnection* bus = nullptr;
GMainLoop* loop = nullptr;

// A property is "KEY:LABEL:ICON:TIP[:HINT]"; its key holds no colon.
std::string state_line(std::string_view property) {
  const std::size_t key_end = property.find(':');
  if (key_end == std::string_view::npos) return std::string(property) + "\t\n";
  std::string_view rest = property.substr(key_end + 1);
  return std::string(property.substr(0, key_end)) + '\t' +
         std::string(rest.substr(0, rest.find(':'))) + '\n';
}

void on_register_properties(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                            const gchar*, GVariant* parameters, gpointer) {
  GVariantIter* properties = nullptr;
  g_variant_get(parameters, "(as)", &properties);
  std::string text;
  const gchar* property = nullptr;
  while (g_variant_iter_loop(properties, "&s", &property)) text += state_line(property);
  g_variant_iter_free(properties);
  kep_standin::write_state(kProgram, state_path, text);
}

void emit(const char* signal, GVariant* parameters) {
  GError* error = nullptr;
  if (!g_dbus_connection_emit_signal(bus, nullptr, kPanelPath, kPanelInterface, signal,
                                     parameters, &error)) {
    std::fprintf(stderr, "fcitx5_kimpanel_standin: %s not sent: %s\n", signal, error->message);
    g_error_free(error);
  }
  g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

void on_name_acquired(GDBusConnection*, const gchar*, gpointer) {
  kep_standin::write_state(kProgram, state_path, "");
  // fcitx5 registers its properties with a panel that announces itself.
  emit("PanelCreated", nullptr);
}

void on_name_lost(GDBusConnection*, const gchar*, gpointer) {
  std::fprintf(stderr, "fcitx5_kimpanel_standin: the panel's name %s is not ours\n", kPanelName);
  g_main_loop_quit(loop);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string_view(argv[1]) == "--help") {
    std::fprintf(argc == 2 ? stdout : stderr,
                 "usage: fcitx5_kimpanel_standin STATE\n"
                 "A desktop's input-method panel for fcitx5's kimpanel addon: writes the\n"
                 "registered properties to STATE and chooses the property named by each\n"
                 "\"activate KEY\" line of its input.\n");
    return argc == 2 ? 0 : 2;
  }
  state_path = argv[1];
  GError* error = nullptr;
  bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::fprintf(stderr, "fcitx5_kimpanel_standin: no session bus: %s\n", error->message);
    return 1;
  }
  loop = g_main_loop_new(nullptr, FALSE);
  g_dbus_connection_signal_subscribe(bus, nullptr, kInputMethodInterface, "RegisterProperties",
                                     nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                     on_register_properties, nullptr, nullptr);
  g_bus_own_name_on_connection(bus, kPanelName, G_BUS_NAME_OWNER_FLAGS_NONE, on_name_acquired,
                               on_name_lost, nullptr, nullptr);
  kep_standin::serve_commands(kProgram, loop, [](const std::string& key) {
    emit("TriggerProperty", g_variant_new("(s)", key.c_str()));
  });
  g_main_loop_run(loop);
  return 0;
}
