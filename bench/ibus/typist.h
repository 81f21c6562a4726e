// One application's input context on an input-method bus, typing as a text box would: every
// key pressed and released, a press timed from its send to the reply that carries the engine's
// answer and to the candidates the engine shows, and the text the engine commits collected.
// Each bus the latency benchmark measures has one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What one phrase's presses took, in microseconds: each press's reply, and for the letters of an
// engine that shows candidates, from the press to the later of its reply and its candidates,
// kCandidatesMissing for a letter whose list did not come within the bound (an engine that sends
// no list when a letter leaves it as it was). Every letter has its place, so that engines can be
// compared on the same letters.
inline constexpr double kCandidatesMissing = -1;
struct PressTimes {
  std::vector<double> reply_us;
  std::vector<double> candidates_us;
  int candidates_missing = 0;  // letters whose candidates did not come within the bound
};

class Typist {
 public:
  virtual ~Typist() = default;

  // Whether the bus answered and the input context was made; error() says why not.
  virtual bool ok() const = 0;
  virtual const std::string& error() const = 0;

  // Makes `engine` the engine of the focused context; false with error() set when the bus
  // refuses or another engine answers.
  virtual bool use_engine(const std::string& engine) = 0;

  // Presses and releases each letter, then Space; the presses' times are appended to `times`
  // (the letters' candidates only while candidates are timed). Returns the text committed
  // (after Space, waiting up to `commit_wait_ms` for it; Space is pressed again, untimed, while a
  // preedit is left), and clears what is left.
  virtual std::string type_phrase(const std::string& letters, PressTimes* times,
                                  int commit_wait_ms) = 0;

  // Letters sent back as key events instead of being handled (an engine that passes them on).
  virtual int forwarded_keys() const = 0;

  // How many candidate lists have arrived since the context was made.
  virtual std::uint64_t candidate_lists() const = 0;
  // Whether each letter waits (at most the bound) for its candidates and is timed to them.
  virtual void time_candidates(bool on) = 0;
};
