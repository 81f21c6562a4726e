/*
 * Sums the processor time of the benchmark session's processes. It reads /proc/<pid>/stat for user
 * and system ticks, converts them to microseconds, and groups them by command name. A process
 * counts only if its environment holds the same KEP_RUNTIME_DIR entry as the caller. The client
 * itself and the processes it forked are left out. cpu_spent takes two such readings and gives the
 * growth per program between them.
 */
#include "bench/ibus/session_cpu.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The file's bytes; what was read before a failure (a process that ended meanwhile).
std::string read_whole(const fs::path& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  // Reads until end of file or error. A process that ends mid-read leaves whatever was read, which
  // the checks below then reject.
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return text;
}

bool has_variable(const std::string& environment, const std::string& entry) {
  std::size_t start = 0;
  while (start < environment.size()) {
    std::size_t end = environment.find('\0', start);
    if (end == std::string::npos) end = environment.size();
    // The whole NUL-terminated entry must equal `entry`, so "KEP_RUNTIME_DIR=/a" does not match
    // "KEP_RUNTIME_DIR=/ab".
    if (environment.compare(start, end - start, entry) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

ProgramCpu session_cpu() {
  ProgramCpu times;
  const char* runtime = std::getenv("KEP_RUNTIME_DIR");
  if (runtime == nullptr) return times;
  const std::string entry = std::string("KEP_RUNTIME_DIR=") + runtime;
  const pid_t self = ::getpid();
  // Microseconds per clock tick; at 100 ticks per second one tick is 10000 µs.
  const double tick_us = 1e6 / static_cast<double>(::sysconf(_SC_CLK_TCK));
  std::error_code error;
  for (const auto& process : fs::directory_iterator("/proc", error)) {
    const std::string name = process.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (std::stol(name) == self) continue;
    // "pid (comm) state ppid ... utime stime" (fields 14 and 15); comm may hold blanks.
    const std::string stat = read_whole(process.path() / "stat");
    const std::size_t open = stat.find('(');
    const std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    // Splits only after the last ')', so a command name holding blanks or parentheses cannot shift
    // the fields. After it, fields[0] is the state, fields[1] the parent pid, and fields[11] and
    // [12] are utime and stime.
    std::istringstream rest(stat.substr(close + 1));
    std::vector<std::string> fields{std::istream_iterator<std::string>(rest), {}};
    if (fields.size() < 13) continue;
    // A process whose parent is the client is one of its busy loops and is skipped.
    if (std::stol(fields[1]) == self) continue;  // the busy loops
    if (!has_variable(read_whole(process.path() / "environ"), entry)) continue;
    const double used = (std::stod(fields[11]) + std::stod(fields[12])) * tick_us;
    // Processes with the same command name add into one total.
    times[stat.substr(open + 1, close - open - 1)] += used;
  }
  return times;
}

ProgramCpu cpu_spent(const ProgramCpu& earlier, const ProgramCpu& later) {
  ProgramCpu spent;
  for (const auto& [program, used] : later) {
    auto before = earlier.find(program);
    const double delta = used - (before == earlier.end() ? 0 : before->second);
    // A program missing from `later` gives nothing. A drop, which can happen when one of several
    // same-named processes exited, is left out rather than counted as negative.
    if (delta > 0) spent[program] = delta;
  }
  return spent;
}
