/*
 * Times when a key's candidate list reaches the client. The constructor installs a bus filter
 * that, on the connection's own thread, records the arrival time of each incoming signal named
 * `member_` whose body `shows_` accepts, then wakes waiters; `times_` is shared with the caller's
 * thread under `mutex_`. `time_press` counts arrivals, sends, times the reply, then waits for the
 * first arrival past that count. It records the later of reply and arrival, or a missing mark
 * after `kCandidateBound`.
 */
#include "bench/ibus/candidate_clock.h"

#include <algorithm>
#include <utility>

CandidateClock::CandidateClock(GDBusConnection* connection, std::string member, Shows shows)
    : connection_(connection), member_(std::move(member)), shows_(std::move(shows)) {
  // The reference keeps the connection alive while the filter is installed; the destructor removes
  // the filter before releasing it.
  g_object_ref(connection_);
  filter_id_ = g_dbus_connection_add_filter(connection_, filter, this, nullptr);
}

CandidateClock::~CandidateClock() {
  g_dbus_connection_remove_filter(connection_, filter_id_);
  g_object_unref(connection_);
}

std::uint64_t CandidateClock::arrivals() const {
  std::lock_guard lock(mutex_);
  return times_.size();
}

std::optional<CandidateClock::Clock::time_point> CandidateClock::wait_after(
    std::uint64_t before, std::chrono::milliseconds bound) const {
  std::unique_lock lock(mutex_);
  if (!arrived_.wait_for(lock, bound, [&] { return times_.size() > before; })) return std::nullopt;
  // The first list after the key: a later one (the same page again) came no sooner.
  return times_[before];
}

GDBusMessage* CandidateClock::filter(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                                     gpointer self) {
  auto* clock = static_cast<CandidateClock*>(self);
  if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_SIGNAL) return message;
  const gchar* member = g_dbus_message_get_member(message);
  if (member == nullptr || clock->member_ != member) return message;
  // Taken before the body is checked, so the predicate's cost does not delay the recorded arrival.
  const Clock::time_point now = Clock::now();
  GVariant* body = g_dbus_message_get_body(message);
  if (body == nullptr || !clock->shows_(body)) return message;
  {
    std::lock_guard lock(clock->mutex_);
    clock->times_.push_back(now);
  }
  clock->arrived_.notify_all();
  return message;
}

void time_press(const CandidateClock& clock, bool candidates, const std::function<void()>& send,
                PressTimes* times) {
  using Clock = CandidateClock::Clock;
  // Counted before sending, so a list arriving while `send()` still runs counts as this key's.
  const std::uint64_t before = clock.arrivals();
  const Clock::time_point sent = Clock::now();
  send();
  const Clock::time_point answered = Clock::now();
  const auto us = [&](Clock::time_point at) { return std::chrono::duration<double, std::micro>(at - sent).count(); };
  times->reply_us.push_back(us(answered));
  if (!candidates) return;
  if (const std::optional<Clock::time_point> shown = clock.wait_after(before, kCandidateBound)) {
    // A list that came before the reply is clipped to it: a list at 300 us and a reply at 450 us
    // record 450.
    times->candidates_us.push_back(us(std::max(answered, *shown)));
  } else {
    times->candidates_us.push_back(kCandidatesMissing);
    ++times->candidates_missing;
  }
}
