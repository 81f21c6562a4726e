// One application's input context on an input-method bus, typing as a text box would: every
// key pressed and released, a press timed from its send to the reply that carries the engine's
// answer, and the text the engine commits collected. Each bus the latency benchmark measures
// has one.
#pragma once

#include <string>
#include <vector>

class Typist {
 public:
  virtual ~Typist() = default;

  // Whether the bus answered and the input context was made; error() says why not.
  virtual bool ok() const = 0;
  virtual const std::string& error() const = 0;

  // Makes `engine` the engine of the focused context; false with error() set when the bus
  // refuses or another engine answers.
  virtual bool use_engine(const std::string& engine) = 0;

  // Presses and releases each letter, then Space; the presses' latencies in microseconds are
  // appended to `press_us`. Returns the text committed (after Space, waiting up to
  // `commit_wait_ms` for it; Space is pressed again, untimed, while a preedit is left), and
  // clears what is left.
  virtual std::string type_phrase(const std::string& letters, std::vector<double>* press_us,
                                  int commit_wait_ms) = 0;

  // Letters sent back as key events instead of being handled (an engine that passes them on).
  virtual int forwarded_keys() const = 0;
};
