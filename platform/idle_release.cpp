#include "platform/idle_release.h"

#include <sys/mman.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace platform {

IdleRelease::IdleRelease(RunLoop& loop, std::chrono::milliseconds quiet, std::function<void()> release)
    : loop_(loop), quiet_(quiet), release_(std::move(release)) {}

IdleRelease::~IdleRelease() {
  if (timer_ != 0) loop_.cancel_timer(timer_);
}

void IdleRelease::busy() {
  last_busy_ = RunLoop::Clock::now();
  if (timer_ == 0) timer_ = loop_.add_timer(quiet_, [this] { wake(); });
}

// The timer was set at the first request of a burst; later ones only moved last_busy_, so it
// waits again for what is left of the pause after the latest.
void IdleRelease::wake() {
  timer_ = 0;
  const auto quiet_until = last_busy_ + quiet_;
  const auto now = RunLoop::Clock::now();
  if (now < quiet_until) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(quiet_until - now);
    timer_ = loop_.add_timer(left, [this] { wake(); });
    return;
  }
  release_();
}

bool release_mapped_pages(const void* address, std::size_t length) {
  // The kernel takes the range as it is; the pages' contents come back from the file.
  return ::madvise(const_cast<void*>(address), length, MADV_DONTNEED) == 0;
}

namespace {

struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  bool candidate = false;  // read-only, not executable, of a file `wanted` accepts
  std::size_t anonymous_kb = 0;
};

bool only_thread() {
  std::error_code error;
  std::filesystem::directory_iterator tasks("/proc/self/task", error);
  if (error) return false;
  int count = 0;
  for (; tasks != std::filesystem::directory_iterator() && count < 2; tasks.increment(error)) {
    if (error) return false;
    ++count;
  }
  return count == 1;
}

// "start-end perms offset device inode   path": the mapping it describes.
Mapping parse_header(const std::string& line, const std::function<bool(std::string_view)>& wanted) {
  Mapping mapping;
  char perms[5] = {};
  int path_at = 0;
  unsigned long start = 0;
  unsigned long end = 0;
  if (std::sscanf(line.c_str(), "%lx-%lx %4s %*s %*s %*s %n", &start, &end, perms, &path_at) < 3) return mapping;
  mapping.start = start;
  mapping.end = end;
  const std::string_view access(perms);
  const std::string_view path = path_at > 0 ? std::string_view(line).substr(static_cast<std::size_t>(path_at)) : "";
  mapping.candidate = (access == "r--p" || access == "r--s") && path.starts_with('/') && wanted(path);
  return mapping;
}

}  // namespace

int release_read_only_files(const std::function<bool(std::string_view path)>& wanted) {
  if (!only_thread()) return 0;
  std::vector<Mapping> chosen;
  std::ifstream smaps("/proc/self/smaps");
  Mapping current;
  auto finish = [&] {
    if (current.candidate && current.anonymous_kb == 0) chosen.push_back(current);
  };
  for (std::string line; std::getline(smaps, line);) {
    const std::size_t colon = line.find(':');
    const std::size_t space = line.find(' ');
    if (colon == std::string::npos || space < colon) {
      finish();
      current = parse_header(line, wanted);
    } else if (line.starts_with("Anonymous:")) {
      current.anonymous_kb = std::stoul(line.substr(10));
    }
  }
  finish();
  int released = 0;
  for (const Mapping& mapping : chosen) {
    released += release_mapped_pages(reinterpret_cast<const void*>(mapping.start), mapping.end - mapping.start) ? 1 : 0;
  }
  return released;
}

}  // namespace platform
