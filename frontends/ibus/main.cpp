// kep-ibus: the system's input method for applications on an IBus desktop. Started by
// ibus-daemon with --ibus (the component description names it so); started by hand it
// registers its component itself.
#include <ibus.h>

#include <cstdio>
#include <cstring>

#include "ibus_engine.h"
#include "platform/desktop/desktop_log.h"
#include "platform/desktop/system_options.h"

namespace {

constexpr const char* kComponentName = "org.freedesktop.IBus.KEP";
constexpr const char* kEngineName = "kep";

IBusEngine* on_create_engine(IBusFactory* factory, const gchar* engine_name, gpointer) {
  return kep_ibus::create_engine(ibus_service_get_connection(IBUS_SERVICE(factory)),
                                 engine_name);
}

void on_disconnected(IBusBus*, gpointer) { ibus_quit(); }

// The component and engine a hand-started program registers, as the staged kep.xml says.
IBusComponent* component() {
  IBusComponent* component = ibus_component_new(kComponentName, "KEP Chinese input method",
                                                "1.0", "Proprietary", "", "", "", "kep");
  ibus_component_add_engine(component,
                            ibus_engine_desc_new(kEngineName, "KEP Pinyin",
                                                 "KEP Chinese pinyin input method", "zh_CN",
                                                 "Proprietary", "", "", "us"));
  return component;
}

}  // namespace

int main(int argc, char** argv) {
  bool started_by_daemon = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ibus") == 0) {
      started_by_daemon = true;
    } else if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: kep-ibus [--ibus]\n"
                  "The KEP input method's IBus engine \"kep\". ibus-daemon starts it with --ibus;\n"
                  "without it, it registers its component with the running daemon itself.\n");
      return 0;
    } else {
      platform::imk::desktop_log()("unknown option \"%s\" (try --help)", argv[i]);
      return 2;
    }
  }
  // The display's screens, for the caret here and for the server and windows started from here;
  // read before IBus starts its threads, and handed on in the server's environment. Where the
  // candidate window does not reach the screen, the panel's lookup table shows the candidates.
  const platform::imk::DesktopOptions options = platform::imk::system_desktop_options();
  // ibus-daemon sends its engines' standard error to /dev/null: the lines go beside the
  // server's, where a desktop user is told to look. Started by hand, they stay on the terminal.
  if (started_by_daemon && options.server_log) {
    platform::imk::log_to_file(*options.server_log, "kep-ibus");
  }

  ibus_init();
  IBusBus* bus = ibus_bus_new();
  if (!ibus_bus_is_connected(bus)) {
    platform::imk::desktop_log()("no IBus daemon to connect to (is ibus-daemon running?)");
    return 1;
  }
  g_signal_connect(bus, "disconnected", G_CALLBACK(on_disconnected), nullptr);

  kep_ibus::set_up(options);

  IBusFactory* factory = ibus_factory_new(ibus_bus_get_connection(bus));
  g_signal_connect(factory, "create-engine", G_CALLBACK(on_create_engine), nullptr);
  if (started_by_daemon) {
    ibus_bus_request_name(bus, kComponentName, 0);
  } else if (!ibus_bus_register_component(bus, component())) {
    platform::imk::desktop_log()("the IBus daemon refused the component %s", kComponentName);
    return 1;
  }
  ibus_main();
  return 0;
}
