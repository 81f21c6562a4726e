/*
 * Drives one fcitx5 input context over the session bus with synchronous GDBus calls. The
 * constructor waits for fcitx5's bus name, creates a context through the input-method portal
 * object, subscribes to that context's signals, then sets capabilities and focus. Every failing
 * call records its message in error_, and ok() reflects whether context_ survived construction.
 * Keys go out as ProcessKeyEvent calls, while commits, preedit updates and forwarded keys arrive
 * as signals handled by on_signal. Those signals are only dispatched while the main context is
 * drained, so each press drains it after the release, and type_phrase returns what the signals
 * appended to committed_.
 */
#include "bench/ibus/fcitx5_typist.h"

#include <chrono>

#include "bench/ibus/evdev_codes.h"
#include "bench/ibus/main_loop_wait.h"

namespace {

using Clock = std::chrono::steady_clock;

// The bus name every call goes to and every subscribed signal must come from, the context
// interface, and the controller object that switches the current input method.
constexpr const char* kName = "org.fcitx.Fcitx5";
constexpr const char* kContextInterface = "org.fcitx.Fcitx.InputContext1";
constexpr const char* kController = "/controller";
constexpr const char* kControllerInterface = "org.fcitx.Fcitx.Controller1";
// fcitx5's capability flags: the client shows the preedit, with its formatting, and draws the
// input panel itself (ClientSideInputPanel), so the candidates come to it.
constexpr guint64 kPreeditCapabilities = (1u << 1) | (1u << 4) | (1ull << 39);
// X's key codes are evdev's plus 8.
constexpr std::uint32_t kXKeyCodeOffset = 8;
// Keysyms of the two non-letter keys the typist presses; evdev_code maps both to key codes.
constexpr std::uint32_t kSpace = ' ';
constexpr std::uint32_t kEscape = 0xff1b;

}  // namespace

Fcitx5Typist::Fcitx5Typist(int wait_ms) {
  GError* failure = nullptr;
  bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
  if (bus_ == nullptr) {
    // g_bus_get_sync sets failure whenever it returns null, so its message can be read here;
    // context_ stays empty, so ok() is false.
    error_ = std::string("no session bus: ") + failure->message;
    g_error_free(failure);
    return;
  }
  // fcitx5 may still be starting: ask again until it answers or the bound passes.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
  // Polls every 50 ms; with the 10000 ms bound that run_key_latency passes, this is about two
  // hundred tries before giving up.
  while (!owns_name()) {
    if (Clock::now() >= deadline) {
      error_ = "fcitx5 did not come up on the session bus";
      return;
    }
    g_usleep(50 * 1000);
  }
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a(ss)"));
  g_variant_builder_add(&arguments, "(ss)", "program", "kep-fcitx5-bench");
  // If this call fails, error_ is already set and context_ stays empty, so ok() reports the
  // failure; the "(oay)" reply type is checked by GDBus before the tuple is read.
  GVariant* made = call("/org/freedesktop/portal/inputmethod", "org.fcitx.Fcitx.InputMethod1",
                        "CreateInputContext", g_variant_new("(a(ss))", &arguments), "(oay)");
  if (made == nullptr) return;
  const gchar* path = nullptr;
  // The &o path borrows from `made`, so it must be copied into context_ before the reply is
  // released; the byte array is skipped through the null target.
  g_variant_get(made, "(&o@ay)", &path, nullptr);
  context_ = path;
  g_variant_unref(made);
  // UpdateClientSideUI (preedit, cursor, aux up, aux down, candidates, ...): a key's candidates
  // when its list is not empty.
  clock_ = std::make_unique<CandidateClock>(bus_, "UpdateClientSideUI", [](GVariant* body) {
    // A body with fewer than five children has no candidate field and counts as no list.
    if (g_variant_n_children(body) < 5) return false;
    GVariant* candidates = g_variant_get_child_value(body, 4);
    const bool shown = g_variant_is_container(candidates) && g_variant_n_children(candidates) > 0;
    g_variant_unref(candidates);
    return shown;
  });
  // Matching on sender, interface and this context's object path, with any member, means on_signal
  // sees only this context's signals.
  subscription_ = g_dbus_connection_signal_subscribe(bus_, kName, kContextInterface, nullptr,
                                                     context_.c_str(), nullptr,
                                                     G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this,
                                                     nullptr);
  call_context("SetCapability", g_variant_new("(t)", kPreeditCapabilities));
  call_context("FocusIn");
  // A failed SetCapability or FocusIn leaves error_ set; clearing context_ makes ok() false and
  // keeps the destructor from calling DestroyIC.
  if (!error_.empty()) context_.clear();
}

// DestroyIC only when a context was made; the subscription is dropped before the bus reference it
// was made on is released.
Fcitx5Typist::~Fcitx5Typist() {
  if (!context_.empty()) call_context("DestroyIC");
  if (subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
  if (bus_ != nullptr) g_object_unref(bus_);
}

GVariant* Fcitx5Typist::call(const char* path, const char* interface, const char* method,
                             GVariant* arguments, const char* reply_type) {
  GError* failure = nullptr;
  // NO_AUTO_START keeps the bus from launching fcitx5; -1 is the default timeout, and a null
  // reply_type leaves the reply unchecked. The floating `arguments` variant is consumed by the
  // call.
  GVariant* reply = g_dbus_connection_call_sync(
      bus_, kName, path, interface, method, arguments,
      reply_type != nullptr ? G_VARIANT_TYPE(reply_type) : nullptr,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, &failure);
  if (reply == nullptr) {
    // Each failure overwrites error_, so it holds the most recent failing method.
    error_ = std::string(method) + " failed: " + failure->message;
    g_error_free(failure);
  }
  return reply;
}

void Fcitx5Typist::call_context(const char* method, GVariant* arguments) {
  if (GVariant* reply = call(context_.c_str(), kContextInterface, method, arguments, nullptr)) {
    g_variant_unref(reply);
  }
}

// Errors are not reported: a failed query counts as not owned, so the constructor simply keeps
// waiting.
bool Fcitx5Typist::owns_name() {
  GVariant* reply = g_dbus_connection_call_sync(
      bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "NameHasOwner", g_variant_new("(s)", kName), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply != nullptr) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  return owned;
}

bool Fcitx5Typist::use_engine(const std::string& engine) {
  // Cleared first so the return value reflects only this engine's switch, focus and warm-up calls.
  error_.clear();
  GVariant* set = call(kController, kControllerInterface, "SetCurrentIM",
                       g_variant_new("(s)", engine.c_str()), nullptr);
  if (set == nullptr) return false;
  g_variant_unref(set);
  // Reading the current input method back shows which one the context actually ended up with,
  // which SetCurrentIM's success alone does not.
  GVariant* current =
      call(kController, kControllerInterface, "CurrentInputMethod", nullptr, "(s)");
  if (current == nullptr) return false;
  const gchar* name = nullptr;
  g_variant_get(current, "(&s)", &name);
  const std::string answering = name;
  g_variant_unref(current);
  if (answering != engine) {
    error_ = "asked for the input method " + engine + ", the context has " +
             (answering.empty() ? "none" : answering) +
             " (is it in the profile and its addon enabled?)";
    return false;
  }
  // Engines learn of the application at focus: the context takes focus again under this one,
  // as a window does when the user comes back to it.
  call_context("FocusOut");
  call_context("FocusIn");
  // A fresh engine may make its state on its first key: one untimed key and Escape.
  press('a');
  press(kEscape);
  // Reset and drain drop any preedit or commit left by the warm-up keys, so the first timed phrase
  // starts from an empty context and an empty committed_.
  call_context("Reset");
  drain_main_context();
  committed_.clear();
  preedit_shown_ = false;
  return error_.empty();
}

std::string Fcitx5Typist::type_phrase(const std::string& letters, PressTimes* times,
                                      int commit_wait_ms) {
  committed_.clear();
  // Lowercase ASCII letters are their own X keysyms; the unsigned cast keeps bytes above 127 from
  // turning negative. Each letter is timed as a letter, so its candidates may be timed too.
  for (char letter : letters) press(static_cast<unsigned char>(letter), times, true);
  // Space is timed for its reply but never for candidates.
  press(kSpace, times);
  wait_for_text(committed_, commit_wait_ms);
  // An engine that commits part of the input on Space keeps composing the rest.
  for (int more = 0; more < 8 && preedit_shown_; ++more) {
    press(kSpace);
    drain_main_context();
  }
  // Whatever is still composing is discarded, and committed_ keeps only what was committed before
  // this point.
  call_context("Reset");
  drain_main_context();
  preedit_shown_ = false;
  return committed_;
}

void Fcitx5Typist::press(std::uint32_t keysym, PressTimes* times, bool letter) {
  const auto send = [&] { send_key(keysym, false); };
  // Without a times sink or a candidate clock the press goes out untimed; the release is never
  // timed.
  if (times != nullptr && clock_) {
    time_press(*clock_, letter && time_candidates_, send, times);
  } else {
    send();
  }
  send_key(keysym, true);
  // Draining after the release lets the signals from both key events update committed_ and
  // preedit_shown_ before the next key.
  drain_main_context();
}

void Fcitx5Typist::send_key(std::uint32_t keysym, bool released) {
  // Arguments are keysym, X key code, modifier state 0, the release flag and time 0; for Space the
  // key code is 57 + 8 = 65. The boolean in the reply is discarded.
  GVariant* reply = call(context_.c_str(), kContextInterface, "ProcessKeyEvent",
                         g_variant_new("(uuubu)", keysym, evdev_code(keysym) + kXKeyCodeOffset,
                                       0u, released, 0u),
                         "(b)");
  if (reply != nullptr) g_variant_unref(reply);
}

// Dispatches on the signal's member name; other members are ignored.
void Fcitx5Typist::on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar* signal, GVariant* parameters, gpointer self) {
  auto* typist = static_cast<Fcitx5Typist*>(self);
  const std::string name = signal;
  if (name == "CommitString") {
    const gchar* text = nullptr;
    g_variant_get(parameters, "(&s)", &text);
    // Commits append, so a phrase committed in several pieces arrives as one string.
    typist->committed_ += text;
  } else if (name == "UpdateFormattedPreedit") {
    GVariantIter* parts = nullptr;
    gint cursor = 0;
    g_variant_get(parameters, "(a(si)i)", &parts, &cursor);
    const gchar* part = nullptr;
    gint format = 0;
    bool shown = false;
    while (g_variant_iter_loop(parts, "(&si)", &part, &format)) shown = shown || *part != '\0';
    g_variant_iter_free(parts);
    typist->preedit_shown_ = shown;
  } else if (name == "ForwardKey") {
    guint keysym = 0, state = 0;
    gboolean released = FALSE;
    g_variant_get(parameters, "(uub)", &keysym, &state, &released);
    // Only presses are counted, so a forwarded press and release count once.
    if (!released) ++typist->forwarded_keys_;
  }
}
