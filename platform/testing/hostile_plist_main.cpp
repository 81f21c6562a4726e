// kep-hostile-plist chain|doubling: writes one of the hostile binary lists (hostile_plists.h) to
// standard output, for the end-to-end tests that place it where a program reads a list.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/testing/hostile_plists.h"

int main(int argc, char** argv) {
  std::string bytes;
  if (argc == 2 && std::strcmp(argv[1], "chain") == 0) {
    bytes = platform::testing_support::hostile_binary_chain();
  } else if (argc == 2 && std::strcmp(argv[1], "doubling") == 0) {
    bytes = platform::testing_support::hostile_binary_doubling();
  } else {
    std::fputs("usage: kep-hostile-plist chain|doubling\n", stderr);
    return 2;
  }
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0
             ? 0
             : 1;
}
