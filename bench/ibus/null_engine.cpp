// The benchmark's do-nothing IBus engine: any letter shows one fixed preedit, Space commits one
// fixed text, Escape clears; every other key passes through. It does no work of its own, so its
// key latency is the floor the daemon and the bus set for every engine.
//   ibus_null_engine --ibus     (as the daemon starts it from its component description)
#include <ibus.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The only name the factory answers; on_create_engine makes no engine for any other name.
constexpr const char* kEngineName = "kepbench-null";
constexpr const char* kBusName = "org.freedesktop.IBus.KepBenchNull";

// Per-engine state: whether a preedit is on screen. Space and Escape act only while it is set.
struct Composition {
  bool shown = false;
};

gboolean on_process_key_event(IBusEngine* engine, guint keyval, guint /*keycode*/, guint state,
                              gpointer data) {
  auto* composition = static_cast<Composition*>(data);
  // Releases and presses with Control, Alt or Super go back to the application unhandled.
  if ((state & IBUS_RELEASE_MASK) != 0) return FALSE;
  if ((state & (IBUS_CONTROL_MASK | IBUS_MOD1_MASK | IBUS_SUPER_MASK)) != 0) return FALSE;
  if (keyval >= IBUS_KEY_a && keyval <= IBUS_KEY_z) {
    // The cursor goes at 6, the end of the six-character preedit. Each letter sends the same
    // preedit again, so "nihao" sends it five times.
    ibus_engine_update_preedit_text(engine, ibus_text_new_from_static_string("ni'hao"), 6, TRUE);
    composition->shown = true;
    return TRUE;
  }
  // Without a composition, Space and Escape pass through like any other key.
  if (!composition->shown) return FALSE;
  if (keyval == IBUS_KEY_space) {
    ibus_engine_hide_preedit_text(engine);
    ibus_engine_commit_text(engine, ibus_text_new_from_static_string("你好"));
    composition->shown = false;
    return TRUE;
  }
  if (keyval == IBUS_KEY_Escape) {
    ibus_engine_hide_preedit_text(engine);
    composition->shown = false;
    return TRUE;
  }
  return FALSE;
}

void clear_composition(IBusEngine* engine, gpointer data) {
  auto* composition = static_cast<Composition*>(data);
  if (composition->shown) ibus_engine_hide_preedit_text(engine);
  composition->shown = false;
}

IBusEngine* on_create_engine(IBusFactory* factory, const gchar* name, gpointer /*data*/) {
  // Static, so each engine made in this process gets its own object path: /…/KepBenchNull/1, then
  // /2, and so on.
  static int serial = 0;
  if (std::strcmp(name, kEngineName) != 0) return nullptr;
  const std::string path = "/org/freedesktop/IBus/Engine/KepBenchNull/" + std::to_string(++serial);
  IBusEngine* engine = ibus_engine_new(name, path.c_str(), ibus_service_get_connection(IBUS_SERVICE(factory)));
  auto* composition = new Composition;
  g_signal_connect(engine, "process-key-event", G_CALLBACK(on_process_key_event), composition);
  g_signal_connect(engine, "reset", G_CALLBACK(clear_composition), composition);
  g_signal_connect(engine, "focus-out", G_CALLBACK(clear_composition), composition);
  // The unary plus turns the captureless lambda into a plain function pointer. The swapped
  // connection passes `composition` as its only argument, so each engine's state is freed with
  // that engine.
  g_signal_connect_swapped(engine, "destroy", G_CALLBACK(+[](gpointer data) { delete static_cast<Composition*>(data); }),
                           composition);
  return engine;
}

}  // namespace

int main(int argc, char** argv) {
  // Only the single --ibus argument is accepted; anything else exits with status 2.
  if (argc != 2 || std::strcmp(argv[1], "--ibus") != 0) {
    std::fprintf(stderr, "usage: %s --ibus   (started by ibus-daemon from its component description)\n", argv[0]);
    return 2;
  }
  ibus_init();
  IBusBus* bus = ibus_bus_new();
  if (!ibus_bus_is_connected(bus)) {
    std::fprintf(stderr, "%s: cannot connect to ibus-daemon\n", argv[0]);
    return 1;
  }
  // When the daemon goes away, ibus_main returns and the process ends with status 0.
  g_signal_connect(bus, "disconnected", G_CALLBACK(ibus_quit), nullptr);
  IBusFactory* factory = ibus_factory_new(ibus_bus_get_connection(bus));
  g_signal_connect(factory, "create-engine", G_CALLBACK(on_create_engine), nullptr);
  // The create-engine handler is connected before the name is requested, so it is in place before
  // the daemon can ask for an engine. A result of 0 means the name was not obtained.
  if (ibus_bus_request_name(bus, kBusName, 0) == 0) {
    std::fprintf(stderr, "%s: cannot own the bus name %s\n", argv[0], kBusName);
    return 1;
  }
  ibus_main();
  return 0;
}
