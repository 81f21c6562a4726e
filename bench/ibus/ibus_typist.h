// One application's input context on an ibus-daemon, typing as a text box would: capabilities
// with preedit, focus in, every key pressed and released through process_key_event, and the
// commit, preedit and forwarded keys the engine sends back collected. A press is timed from
// its send to the reply that carries the engine's answer.
#pragma once

#include <ibus.h>

#include <string>
#include <vector>

class IBusTypist {
 public:
  // Connects to the daemon named by IBUS_ADDRESS (or the user's address file), waiting up to
  // `wait_ms` for it to come up; `ok()` says whether it did and the input context was made.
  explicit IBusTypist(int wait_ms);
  ~IBusTypist();
  IBusTypist(const IBusTypist&) = delete;
  IBusTypist& operator=(const IBusTypist&) = delete;

  bool ok() const { return context_ != nullptr; }
  const std::string& error() const { return error_; }

  // Makes `engine` the engine of the focused context; false with error() set when the daemon
  // refuses or another engine answers.
  bool use_engine(const std::string& engine);

  // Presses and releases each letter, then Space; the presses' latencies in microseconds are
  // appended to `press_us`. Returns the text committed (after Space, waiting up to `commit_wait_ms`
  // for it; Space is pressed again, untimed, while a preedit is left), and clears what is left.
  std::string type_phrase(const std::string& letters, std::vector<double>* press_us, int commit_wait_ms);

  // Letters sent back as key events instead of being handled (an engine that passes them on).
  int forwarded_keys() const { return forwarded_keys_; }

 private:
  double press(guint keyval);  // press and release; the press's latency in microseconds
  void release(guint keyval);
  void drain();                // handles what the daemon has sent
  void wait_for_commit(int bound_ms);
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
};
