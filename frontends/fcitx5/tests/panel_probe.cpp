// fcitx5_panel_probe LETTERS: an application that draws fcitx5's input panel itself (as a
// toolkit's module may), typing through fcitx5's D-Bus front end: once the input method
// composes, types LETTERS, pages down and up again ('=' and '-') (so that the list shown is the page of all
// the letters, not one of a letter before, which may come late), prints the candidate list
// fcitx5 sends ("candidate LABEL TEXT" lines) and its position ("position 1/N"), chooses the
// second candidate as a click on it would, prints what is committed ("commit TEXT") and "hidden"
// once the list goes. With --switch-to, INPUT_METHOD is chosen instead while the letters are
// composed, and what that commits is printed ("preedit TEXT", "commit TEXT"). With --list, the
// first candidate list the letters show is printed as it came and the composition cancelled
// (for letters that show no list before their last). Exit status 1,
// with the reason, when any of it does not come within a minute (two for the server's start).
// Run inside the session of a private fcitx5.
#include <gio/gio.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kName = "org.fcitx.Fcitx5";
constexpr const char* kContextInterface = "org.fcitx.Fcitx.InputContext1";
// Preedit, FormattedPreedit and ClientSideInputPanel.
constexpr guint64 kCapabilities = (1u << 1) | (1u << 4) | (1ull << 39);
constexpr guint kEscape = 0xff1b;
// The server's default paging keys.
constexpr guint kPageUp = '-';
constexpr guint kPageDown = '=';

struct Panel {
  std::string preedit;
  std::string position;  // the text above the list
  std::vector<std::pair<std::string, std::string>> candidates;  // label, text
  bool listed = false;  // a candidate list was sent at least once
  std::string committed;
};

GDBusConnection* bus = nullptr;
std::string context;
Panel panel;

std::string joined(GVariantIter* parts) {
  std::string text;
  const gchar* part = nullptr;
  gint format = 0;
  while (g_variant_iter_loop(parts, "(&si)", &part, &format)) text += part;
  return text;
}

void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
               GVariant* parameters, gpointer) {
  const std::string name = signal;
  if (name == "CommitString") {
    const gchar* text = nullptr;
    g_variant_get(parameters, "(&s)", &text);
    panel.committed += text;
  } else if (name == "UpdateFormattedPreedit") {
    GVariantIter* parts = nullptr;
    gint cursor = 0;
    g_variant_get(parameters, "(a(si)i)", &parts, &cursor);
    panel.preedit = joined(parts);
    g_variant_iter_free(parts);
  } else if (name == "UpdateClientSideUI") {
    GVariantIter *preedit = nullptr, *aux_up = nullptr, *aux_down = nullptr, *list = nullptr;
    gint cursor = 0, index = 0, layout = 0;
    gboolean previous = FALSE, next = FALSE;
    g_variant_get(parameters, "(a(si)ia(si)a(si)a(ss)iibb)", &preedit, &cursor, &aux_up,
                  &aux_down, &list, &index, &layout, &previous, &next);
    panel.position = joined(aux_up);
    panel.candidates.clear();
    const gchar* label = nullptr;
    const gchar* text = nullptr;
    while (g_variant_iter_loop(list, "(&s&s)", &label, &text)) {
      panel.candidates.emplace_back(label, text);
    }
    panel.listed = panel.listed || !panel.candidates.empty();
    for (GVariantIter* iter : {preedit, aux_up, aux_down, list}) g_variant_iter_free(iter);
  }
}

bool call(const char* method, GVariant* arguments, GVariant** reply = nullptr) {
  GError* failure = nullptr;
  GVariant* answer =
      g_dbus_connection_call_sync(bus, kName, context.c_str(), kContextInterface, method,
                                  arguments, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
                                  nullptr, &failure);
  if (answer == nullptr) {
    std::fprintf(stderr, "fcitx5_panel_probe: %s failed: %s\n", method, failure->message);
    g_error_free(failure);
    return false;
  }
  if (reply != nullptr) {
    *reply = answer;
  } else {
    g_variant_unref(answer);
  }
  return true;
}

void press(guint keysym) {
  for (const gboolean released : {gboolean{FALSE}, gboolean{TRUE}}) {
    call("ProcessKeyEvent", g_variant_new("(uuubu)", keysym, 0u, 0u, released, 0u));
  }
}

// Runs the main context until `done` holds, at most `seconds`.
template <typename Done>
bool wait_until(Done done, int seconds) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(10 * 1000);
  }
  return true;
}

int fail(const char* what) {
  std::fprintf(stderr, "fcitx5_panel_probe: %s\n", what);
  return 1;
}

bool make_context() {
  GError* failure = nullptr;
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a(ss)"));
  g_variant_builder_add(&arguments, "(ss)", "program", "kep-panel-probe");
  GVariant* made = g_dbus_connection_call_sync(
      bus, kName, "/org/freedesktop/portal/inputmethod", "org.fcitx.Fcitx.InputMethod1",
      "CreateInputContext", g_variant_new("(a(ss))", &arguments), G_VARIANT_TYPE("(oay)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, &failure);
  if (made == nullptr) {
    std::fprintf(stderr, "fcitx5_panel_probe: no input context: %s\n", failure->message);
    g_error_free(failure);
    return false;
  }
  const gchar* path = nullptr;
  g_variant_get(made, "(&o@ay)", &path, nullptr);
  context = path;
  g_variant_unref(made);
  g_dbus_connection_signal_subscribe(bus, kName, kContextInterface, nullptr, context.c_str(),
                                     nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_signal, nullptr,
                                     nullptr);
  return call("SetCapability", g_variant_new("(t)", kCapabilities)) &&
         call("FocusIn", nullptr);
}

// The input method starts the server at the first key and lets keys through until it answers:
// a letter is typed until it composes, then cancelled.
bool wait_composing() {
  const Clock::time_point deadline = Clock::now() + std::chrono::minutes(2);
  while (Clock::now() < deadline) {
    press('a');
    if (wait_until([] { return panel.preedit == "a"; }, 2)) {
      press(kEscape);
      return wait_until([] { return panel.preedit.empty(); }, 60);
    }
  }
  return false;
}

// Another input method is chosen while the letters are composed: what is committed then, in
// whole, follows its reply (fcitx5 sends the context's signals before it).
void drain() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

int switch_input_method(const char* input_method) {
  // The signals of the keys came before the keys' replies.
  drain();
  if (panel.preedit.empty()) return fail("nothing composed");
  std::printf("preedit %s\n", panel.preedit.c_str());
  GError* failure = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kName, "/controller", "org.fcitx.Fcitx.Controller1", "SetCurrentIM",
      g_variant_new("(s)", input_method), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
      &failure);
  if (reply == nullptr) {
    std::fprintf(stderr, "fcitx5_panel_probe: SetCurrentIM failed: %s\n", failure->message);
    g_error_free(failure);
    return 1;
  }
  g_variant_unref(reply);
  drain();
  std::printf("commit %s\n", panel.committed.c_str());
  return 0;
}

void print_list() {
  std::printf("position %s\n", panel.position.c_str());
  for (const auto& [label, text] : panel.candidates) {
    std::printf("candidate %s %s\n", label.c_str(), text.c_str());
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const bool switching = argc == 4 && std::string(argv[1]) == "--switch-to";
  const bool listing = argc == 3 && std::string(argv[1]) == "--list";
  if ((argc != 2 && !switching && !listing) || argv[argc - 1][0] == '\0') {
    std::fprintf(stderr, "usage: fcitx5_panel_probe LETTERS\n"
                         "       fcitx5_panel_probe --switch-to INPUT_METHOD LETTERS\n"
                         "       fcitx5_panel_probe --list LETTERS\n");
    return 2;
  }
  GError* failure = nullptr;
  bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
  if (bus == nullptr) return fail(failure->message);
  if (!make_context()) return 1;
  if (!wait_composing()) return fail("the input method did not compose a letter in two minutes");
  panel.listed = false;
  for (const char* letter = argv[argc - 1]; *letter != '\0'; ++letter) {
    press(static_cast<unsigned char>(*letter));
  }
  if (switching) return switch_input_method(argv[2]);
  if (!wait_until([] { return panel.listed; }, 60)) return fail("no candidate list came");
  if (listing) {
    print_list();
    press(kEscape);
    return 0;
  }
  // The lists come in the order of their pages: the first page after the second is the last
  // one the letters made.
  press(kPageDown);
  if (!wait_until([] { return panel.position.starts_with("2/"); }, 60)) {
    return fail("Page Down showed no second page");
  }
  press(kPageUp);
  if (!wait_until([] { return panel.position.starts_with("1/"); }, 60)) {
    return fail("Page Up showed no first page");
  }
  print_list();
  if (!call("SelectCandidate", g_variant_new("(i)", 1))) return 1;
  if (!wait_until([] { return !panel.committed.empty(); }, 60)) {
    return fail("choosing the second candidate committed nothing");
  }
  std::printf("commit %s\n", panel.committed.c_str());
  std::fflush(stdout);
  if (!wait_until([] { return panel.candidates.empty(); }, 60)) {
    return fail("the candidate list stayed after the commit");
  }
  std::printf("hidden\n");
  call("DestroyIC", nullptr);
  return 0;
}
