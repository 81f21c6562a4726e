// What a typist does while the bus answers: the signals it sends (commits, preedits) arrive
// through the thread's GLib main context.
#pragma once

#include <glib.h>

#include <chrono>
#include <string>

// Handles what the main context has pending, without waiting.
inline void drain_main_context() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// Handles the main context until `text` (filled by a signal's handler) holds something, at
// most `bound_ms`.
inline void wait_for_text(const std::string& text, int bound_ms) {
  drain_main_context();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms);
  while (text.empty() && std::chrono::steady_clock::now() < deadline) {
    g_usleep(1000);
    drain_main_context();
  }
}
