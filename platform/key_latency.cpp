#include "platform/key_latency.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

namespace {

// The kernel's struct sched_attr (not in every C library's headers).
struct SchedAttr {
  std::uint32_t size;
  std::uint32_t sched_policy;
  std::uint64_t sched_flags;
  std::int32_t sched_nice;
  std::uint32_t sched_priority;
  std::uint64_t sched_runtime;
  std::uint64_t sched_deadline;
  std::uint64_t sched_period;
};

constexpr std::uint64_t kResetOnFork = 0x01;  // SCHED_FLAG_RESET_ON_FORK

bool read_attr(SchedAttr* attr) {
  *attr = {};
  return ::syscall(SYS_sched_getattr, 0, attr, sizeof *attr, 0) == 0;
}

}  // namespace

bool request_short_slices(std::chrono::microseconds slice) {
  SchedAttr attr{};
  // Only the time-sharing policy takes a slice request; a program run otherwise is left alone.
  if (!read_attr(&attr) || attr.sched_policy != SCHED_OTHER) return false;
  attr.size = sizeof attr;
  attr.sched_flags = kResetOnFork;
  attr.sched_runtime = static_cast<std::uint64_t>(std::chrono::nanoseconds(slice).count());
  if (::syscall(SYS_sched_setattr, 0, &attr, 0) != 0) return false;
  return requested_slice() > std::chrono::microseconds::zero();
}

std::chrono::microseconds requested_slice() {
  SchedAttr attr{};
  if (!read_attr(&attr) || attr.sched_policy != SCHED_OTHER) return std::chrono::microseconds::zero();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::nanoseconds(attr.sched_runtime));
}

}  // namespace platform
