// One application's input context on an ibus-daemon, typing as a text box would: capabilities
// with preedit and the lookup table (the engine's candidates come to the client), focus in, every key pressed and released through process_key_event, and the
// commit, preedit and forwarded keys the engine sends back collected. A press is timed from
// its send to the reply that carries the engine's answer.
#pragma once

#include <ibus.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/ibus/candidate_clock.h"
#include "bench/ibus/typist.h"

class IBusTypist final : public Typist {
 public:
  // Connects to the daemon named by IBUS_ADDRESS (or the user's address file), waiting up to
  // `wait_ms` for it to come up; `ok()` says whether it did and the input context was made.
  explicit IBusTypist(int wait_ms);
  ~IBusTypist() override;
  IBusTypist(const IBusTypist&) = delete;
  IBusTypist& operator=(const IBusTypist&) = delete;

  bool ok() const override { return context_ != nullptr; }
  const std::string& error() const override { return error_; }
  bool use_engine(const std::string& engine) override;
  std::string type_phrase(const std::string& letters, PressTimes* times,
                          int commit_wait_ms) override;
  int forwarded_keys() const override { return forwarded_keys_; }
  std::uint64_t candidate_lists() const override { return clock_ ? clock_->arrivals() : 0; }
  void time_candidates(bool on) override { time_candidates_ = on; }

 private:
  // Press and release; the press's times go to `times` when given (a letter's candidates too).
  void press(guint keyval, PressTimes* times = nullptr, bool letter = false);
  void release(guint keyval);
  static void on_commit(IBusInputContext*, IBusText* text, gpointer self);
  static void on_preedit(IBusInputContext*, IBusText* text, guint cursor, gboolean visible, gpointer self);
  static void on_hide_preedit(IBusInputContext*, gpointer self);
  static void on_forward(IBusInputContext*, guint keyval, guint keycode, guint state, gpointer self);

  IBusBus* bus_ = nullptr;
  IBusInputContext* context_ = nullptr;
  std::string error_;
  std::string committed_;
  bool preedit_shown_ = false;
  int forwarded_keys_ = 0;
  std::unique_ptr<CandidateClock> clock_;
  bool time_candidates_ = false;
};
