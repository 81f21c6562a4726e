// For tests of memory given back: how much of a mapping the process holds, from its smaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

namespace platform::testing_support {

// The resident kilobytes (Rss) of the mapping that starts at `address`; nullopt when no mapping
// starts there.
inline std::optional<std::size_t> resident_kb_of_mapping(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  char start[32];
  std::snprintf(start, sizeof start, "%lx-", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(address)));
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    if (line.empty()) continue;
    const bool header = line.find('-') < line.find(' ') && line.find(':') > line.find(' ');
    if (header) {
      inside = line.rfind(start, 0) == 0;
    } else if (inside && line.rfind("Rss:", 0) == 0) {
      return std::stoul(line.substr(4));
    }
  }
  return std::nullopt;
}

}  // namespace platform::testing_support
