// One application's input context on fcitx5, through its D-Bus front end as a toolkit's module
// uses it: capabilities with preedit and the input panel drawn by the client (the candidates
// come to it), focus in, every key pressed and released through
// ProcessKeyEvent (a call whose reply carries the engine's answer), and the commits, preedits
// and forwarded keys fcitx5 sends back collected. The engine is chosen through fcitx5's
// controller, for the focused context.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/ibus/candidate_clock.h"
#include "bench/ibus/typist.h"

class Fcitx5Typist final : public Typist {
 public:
  // Waits up to `wait_ms` for fcitx5 to own its name on the session bus (the bus is never asked
  // to start it).
  explicit Fcitx5Typist(int wait_ms);
  ~Fcitx5Typist() override;
  Fcitx5Typist(const Fcitx5Typist&) = delete;
  Fcitx5Typist& operator=(const Fcitx5Typist&) = delete;

  bool ok() const override { return !context_.empty(); }
  const std::string& error() const override { return error_; }
  bool use_engine(const std::string& engine) override;
  std::string type_phrase(const std::string& letters, PressTimes* times,
                          int commit_wait_ms) override;
  int forwarded_keys() const override { return forwarded_keys_; }
  std::uint64_t candidate_lists() const override { return clock_ ? clock_->arrivals() : 0; }
  void time_candidates(bool on) override { time_candidates_ = on; }

 private:
  // A call to fcitx5; nullptr with error_ set when it fails.
  GVariant* call(const char* path, const char* interface, const char* method, GVariant* arguments,
                 const char* reply_type);
  // A call on the input context whose reply carries nothing of interest.
  void call_context(const char* method, GVariant* arguments = nullptr);
  bool owns_name();
  // Press and release; the press's times go to `times` when given (a letter's candidates too).
  void press(std::uint32_t keysym, PressTimes* times = nullptr, bool letter = false);
  void send_key(std::uint32_t keysym, bool released);
  static void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* signal, GVariant* parameters, gpointer self);

  GDBusConnection* bus_ = nullptr;
  std::string context_;  // the input context's object path
  guint subscription_ = 0;
  std::string error_;
  std::string committed_;
  bool preedit_shown_ = false;
  int forwarded_keys_ = 0;
  std::unique_ptr<CandidateClock> clock_;
  bool time_candidates_ = false;
};
