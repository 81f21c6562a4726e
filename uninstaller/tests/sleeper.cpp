// Stands in for one of the system's programs in the uninstallers' tests: sleeps until a signal
// ends it. With --ignore-term it ignores SIGTERM, as a program that will not stop when asked.
#include <signal.h>
#include <unistd.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--ignore-term") == 0) ::signal(SIGTERM, SIG_IGN);
  for (;;) ::pause();
}
