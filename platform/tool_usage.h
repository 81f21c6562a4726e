// How every program of the system answers for its use, the tools a person runs and the bundle
// programs the server starts alike: asked with --help (or -h) it prints its whole usage on
// standard output and exits 0; called wrongly it prints the same text on standard error and
// exits 2, so a script sees the mistake and a person what to type. Either way it starts nothing.
#pragma once

#include <cstdio>
#include <optional>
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

// Says that `program` does not take `argument`, then prints `usage`; the exit status 2.
inline int unknown_argument(std::string_view program, std::string_view argument,
                            std::string_view usage) {
  std::fprintf(stderr, "%.*s: unknown argument '%.*s'\n", static_cast<int>(program.size()),
               program.data(), static_cast<int>(argument.size()), argument.data());
  return usage_error(usage);
}

// For a program that takes no arguments: the exit status to end with at once when it was asked
// for its usage or given any argument; nullopt when it was called bare and is to start.
inline std::optional<int> answer_without_arguments(int argc, char** argv, std::string_view program,
                                                   std::string_view usage) {
  if (asks_for_help(argc, argv)) return help(usage);
  if (argc > 1) return unknown_argument(program, argv[1], usage);
  return std::nullopt;
}

}  // namespace kep_tool
