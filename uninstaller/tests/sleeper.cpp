// Stands in for one of the system's programs in the uninstallers' tests: sleeps until a signal
// ends it. With --ignore-term it ignores SIGTERM, as a program that will not stop when asked.
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "platform/tool_usage.h"

int main(int argc, char** argv) {
  if (kep_tool::asks_for_help(argc, argv)) {
    return kep_tool::help("usage: kep-uninstaller-sleeper [--ignore-term]\n"
                          "Sleeps until a signal ends it (with --ignore-term, SIGTERM does not), standing\n"
                          "in for one of the system's programs in the uninstallers' tests.\n");
  }
  if (argc > 1 && std::strcmp(argv[1], "--ignore-term") == 0) ::signal(SIGTERM, SIG_IGN);
  for (;;) ::pause();
}
