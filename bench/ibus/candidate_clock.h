// When the candidates of a key arrive at the client: a filter on the client's bus connection
// notes the arrival of each signal that carries a shown candidate list (IBus's
// UpdateLookupTable, fcitx5's UpdateClientSideUI with candidates) on the connection's own
// thread, as the message comes in, not when the client's main loop gets to it. A key is timed
// from its send to the later of its reply and its candidates.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bench/ibus/typist.h"

class CandidateClock {
 public:
  using Clock = std::chrono::steady_clock;
  // Whether a signal's body shows candidates.
  using Shows = std::function<bool(GVariant* body)>;

  // Watches the signals named `member` on `connection` whose body `shows` candidates.
  CandidateClock(GDBusConnection* connection, std::string member, Shows shows);
  ~CandidateClock();
  CandidateClock(const CandidateClock&) = delete;
  CandidateClock& operator=(const CandidateClock&) = delete;

  // How many candidate lists have arrived so far; taken before a key is sent.
  std::uint64_t arrivals() const;
  // The arrival of the first candidate list after `before` lists, waiting up to `bound`;
  // nullopt when none came.
  std::optional<Clock::time_point> wait_after(std::uint64_t before, std::chrono::milliseconds bound) const;

 private:
  static GDBusMessage* filter(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer self);

  GDBusConnection* connection_;
  std::string member_;
  Shows shows_;
  guint filter_id_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<Clock::time_point> times_;  // every arrival, in order
};

// How long a letter waits for its candidates before they count as missing.
inline constexpr std::chrono::milliseconds kCandidateBound{500};

// Sends a press through `send` (back once its reply came) and appends its reply time to
// `times`, and when `candidates` is set, the time to the later of the reply and the candidates.
void time_press(const CandidateClock& clock, bool candidates, const std::function<void()>& send,
                PressTimes* times);
