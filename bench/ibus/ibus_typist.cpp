/*
 * Drives one IBus input context through libibus. The constructor retries the daemon connection,
 * makes a context, and connects its commit, preedit, hide-preedit and forward-key signals to
 * static handlers that update this object. It also attaches a CandidateClock to the bus
 * connection, watching UpdateLookupTable. Keys go out through process_key_event for both press and
 * release, and the handlers run only while the main context is drained, which release does after
 * every key. use_engine switches the daemon's global engine and checks that the context took it.
 */
#include "bench/ibus/ibus_typist.h"

#include <chrono>
#include <cstdint>

#include "bench/ibus/evdev_codes.h"
#include "bench/ibus/main_loop_wait.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

IBusTypist::IBusTypist(int wait_ms) {
  ibus_init();
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
  // The daemon may still be starting: ask again until it answers or the bound passes.
  while (true) {
    // A fresh bus object each attempt; an unconnected one is released before the 50 ms sleep so
    // attempts do not pile up references.
    bus_ = ibus_bus_new();
    if (ibus_bus_is_connected(bus_)) break;
    g_object_unref(bus_);
    bus_ = nullptr;
    if (Clock::now() >= deadline) {
      error_ = "no ibus-daemon answered at " + std::string(ibus_get_address() ? ibus_get_address() : "(no address)");
      return;
    }
    g_usleep(50 * 1000);
  }
  context_ = ibus_bus_create_input_context(bus_, "kep-ibus-bench");
  if (context_ == nullptr) {
    error_ = "the daemon made no input context";
    return;
  }
  // `this` is the user data each handler casts back; the handlers live as long as context_, which
  // the destructor releases before the bus.
  g_signal_connect(context_, "commit-text", G_CALLBACK(on_commit), this);
  g_signal_connect(context_, "update-preedit-text", G_CALLBACK(on_preedit), this);
  g_signal_connect(context_, "hide-preedit-text", G_CALLBACK(on_hide_preedit), this);
  g_signal_connect(context_, "forward-key-event", G_CALLBACK(on_forward), this);
  // UpdateLookupTable (table, visible): a shown table is a key's candidates.
  clock_ = std::make_unique<CandidateClock>(ibus_bus_get_connection(bus_), "UpdateLookupTable", [](GVariant* body) {
    // Visible only when the second child is a boolean true; a shorter or differently typed body
    // counts as no list.
    gboolean visible = FALSE;
    if (g_variant_n_children(body) >= 2) {
      GVariant* shown = g_variant_get_child_value(body, 1);
      if (g_variant_is_of_type(shown, G_VARIANT_TYPE_BOOLEAN)) visible = g_variant_get_boolean(shown);
      g_variant_unref(shown);
    }
    return visible != FALSE;
  });
  ibus_input_context_set_capabilities(context_, IBUS_CAP_PREEDIT_TEXT | IBUS_CAP_FOCUS | IBUS_CAP_LOOKUP_TABLE);
  ibus_input_context_focus_in(context_);
}

// Focus out and destroy the context on the daemon before dropping the local reference.
IBusTypist::~IBusTypist() {
  if (context_ != nullptr) {
    ibus_input_context_focus_out(context_);
    ibus_proxy_destroy(IBUS_PROXY(context_));
    g_object_unref(context_);
  }
  if (bus_ != nullptr) g_object_unref(bus_);
}

bool IBusTypist::use_engine(const std::string& engine) {
  // The switch is global to the daemon, so the context's own engine is read back to confirm it
  // took effect.
  if (!ibus_bus_set_global_engine(bus_, engine.c_str())) {
    error_ = "the daemon cannot switch to the engine " + engine + " (is its component on IBUS_COMPONENT_PATH?)";
    return false;
  }
  IBusEngineDesc* answering = ibus_input_context_get_engine(context_);
  // A context with no engine yields an empty name, reported as "none".
  const std::string name = answering != nullptr ? ibus_engine_desc_get_name(answering) : "";
  if (name != engine) {
    error_ = "asked for the engine " + engine + ", the context has " + (name.empty() ? "none" : name);
    return false;
  }
  // Engines learn of the application at focus: the context takes focus again under this one,
  // as a window does when the user comes back to it.
  ibus_input_context_focus_out(context_);
  ibus_input_context_focus_in(context_);
  // A fresh engine object may make its state on its first key: one untimed key and Escape.
  press(IBUS_KEY_a);
  press(IBUS_KEY_Escape);
  // Reset and drain discard the warm-up keys' preedit and commits before committed_ is cleared.
  ibus_input_context_reset(context_);
  drain_main_context();
  committed_.clear();
  preedit_shown_ = false;
  return true;
}

std::string IBusTypist::type_phrase(const std::string& letters, PressTimes* times,
                                    int commit_wait_ms) {
  committed_.clear();
  // Letters are mapped by offset from IBUS_KEY_a, e.g. 'c' becomes IBUS_KEY_a + 2; only a to z map
  // to letter keys.
  for (char letter : letters) press(static_cast<guint>(IBUS_KEY_a + (letter - 'a')), times, true);
  press(IBUS_KEY_space, times);
  wait_for_text(committed_, commit_wait_ms);
  // An engine that commits part of the input on Space keeps composing the rest.
  for (int more = 0; more < 8 && preedit_shown_; ++more) {
    press(IBUS_KEY_space);
    drain_main_context();
  }
  ibus_input_context_reset(context_);
  drain_main_context();
  preedit_shown_ = false;
  return committed_;
}

void IBusTypist::press(guint keyval, PressTimes* times, bool letter) {
  // The press carries no modifier state; evdev_code supplies the hardware key code beside the
  // keyval.
  const auto send = [&] { ibus_input_context_process_key_event(context_, keyval, evdev_code(keyval), 0); };
  if (times != nullptr && clock_) {
    time_press(*clock_, letter && time_candidates_, send, times);
  } else {
    send();
  }
  release(keyval);
}

void IBusTypist::release(guint keyval) {
  // The same key with IBUS_RELEASE_MASK set, untimed, followed by a drain so both events' signals
  // are handled before the next key.
  ibus_input_context_process_key_event(context_, keyval, evdev_code(keyval), IBUS_RELEASE_MASK);
  drain_main_context();
}

void IBusTypist::on_commit(IBusInputContext*, IBusText* text, gpointer self) {
  static_cast<IBusTypist*>(self)->committed_ += ibus_text_get_text(text);
}

void IBusTypist::on_preedit(IBusInputContext*, IBusText* text, guint, gboolean visible, gpointer self) {
  // An empty or invisible preedit both count as nothing left to compose.
  static_cast<IBusTypist*>(self)->preedit_shown_ = visible && ibus_text_get_length(text) > 0;
}

void IBusTypist::on_hide_preedit(IBusInputContext*, gpointer self) {
  static_cast<IBusTypist*>(self)->preedit_shown_ = false;
}

void IBusTypist::on_forward(IBusInputContext*, guint, guint, guint state, gpointer self) {
  // Only forwarded presses are counted, not their releases.
  if ((state & IBUS_RELEASE_MASK) == 0) ++static_cast<IBusTypist*>(self)->forwarded_keys_;
}
