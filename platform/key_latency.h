// Scheduling for the programs a key waits on. A key is a short burst of work after a wake-up,
// and on a machine whose cores are all busy (a build, an indexer) the fair scheduler lets the
// woken program wait for a running one's slice to end: milliseconds a key, for a few
// microseconds of work, and once more for each program the key goes through. Asking for short
// slices makes the scheduler run such a wake-up at once; it costs nothing while the machine is
// idle and asks for no privilege.
#pragma once

#include <chrono>

namespace platform {

// The slice the key programs ask for: a key's work fits in one (a shorter slice would cut a
// key in pieces on a busy machine), yet well below the default.
inline constexpr std::chrono::microseconds kKeySlice{1000};

// Asks for `slice` for the calling thread alone (the one that answers keys); threads and
// programs it starts later get the system's default. false where the kernel does not take the
// request (one without slice requests ignores it).
bool request_short_slices(std::chrono::microseconds slice = kKeySlice);

// The calling thread's slice: the one it asked for, else the system's default; 0 where the
// kernel does not say.
std::chrono::microseconds requested_slice();

}  // namespace platform
