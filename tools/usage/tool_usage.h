// How every command-line program of the system answers for its use: asked with --help (or -h)
// it prints its whole usage on standard output and exits 0; called wrongly it prints the same
// text on standard error and exits 2, so a script sees the mistake and a person what to type.
#pragma once

#include <cstdio>
#include <string_view>

namespace kep_tool {

inline constexpr int kExitUsage = 2;

// Whether the first argument asks for the usage.
inline bool asks_for_help(int argc, char** argv) {
  if (argc < 2) return false;
  const std::string_view first = argv[1];
  return first == "--help" || first == "-h";
}

// Prints `usage` for a person who asked; the exit status 0.
inline int help(std::string_view usage) {
  std::fwrite(usage.data(), 1, usage.size(), stdout);
  return 0;
}

// Prints `usage` after a wrong call; the exit status 2.
inline int usage_error(std::string_view usage) {
  std::fwrite(usage.data(), 1, usage.size(), stderr);
  return kExitUsage;
}

}  // namespace kep_tool
