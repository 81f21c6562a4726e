// kep-hostile-plist chain|doubling: writes one of the hostile binary lists (hostile_plists.h) to
// standard output, for the end-to-end tests that place it where a program reads a list.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/testing/hostile_plists.h"
#include "platform/tool_usage.h"

namespace {

constexpr const char* kUsage =
    "usage: kep-hostile-plist chain|doubling\n"
    "Writes a hostile binary property list to standard output: chain, arrays nested far deeper\n"
    "than any reader allows behind wide counts; doubling, arrays whose entries double at each\n"
    "level behind shared references.\n";

}  // namespace

int main(int argc, char** argv) {
  if (kep_tool::asks_for_help(argc, argv)) return kep_tool::help(kUsage);
  std::string bytes;
  if (argc == 2 && std::strcmp(argv[1], "chain") == 0) {
    bytes = platform::testing_support::hostile_binary_chain();
  } else if (argc == 2 && std::strcmp(argv[1], "doubling") == 0) {
    bytes = platform::testing_support::hostile_binary_doubling();
  } else {
    return kep_tool::usage_error(kUsage);
  }
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0
             ? 0
             : 1;
}
