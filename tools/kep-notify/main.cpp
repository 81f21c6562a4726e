// kep-notify: posts or waits for a distributed notification.
//
//   kep-notify post NAME OBJECT
//   kep-notify wait NAME OBJECT [--timeout S]
//
// "wait" exits 0 when the notification arrives and 1 when the time-out (default 10 s) passes
// first; "post" exits 0 when every observing program was reached.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/notify.h"
#include "platform/runloop.h"
#include "platform/tool_usage.h"

namespace {

constexpr int kExitFailed = 1;
// The program's usage exit status, which `wait` also returns when the distributed center cannot be
// created.
constexpr int kExitUsage = kep_tool::kExitUsage;

constexpr const char kUsage[] =
    "usage: kep-notify post NAME OBJECT\n"
    "       kep-notify wait NAME OBJECT [--timeout S]\n"
    "post: posts the distributed notification NAME with OBJECT to the programs of this user\n"
    "  that share the runtime folder; exit status 0 when every observing program was reached.\n"
    "wait: waits for the notification NAME with OBJECT; exit status 0 when it arrives, 1 when\n"
    "  the time-out (seconds, default 10) passes first.\n"
    "e.g. kep-notify post KEPUDBSave JEV   (the server saves the learned phrases)\n";

int usage() { return kep_tool::usage_error(kUsage); }

// A false result from post_distributed means the post did not reach every observer; the reason in
// `error` goes to standard error and the exit status is 1.
int post(const platform::notify::Notification& notification) {
  std::error_code error;
  auto reached = platform::notify::post_distributed(notification, error);
  if (!reached) {
    std::fprintf(stderr, "kep-notify: %s\n", error.message().c_str());
    return kExitFailed;
  }
  return 0;
}

// A fresh run loop serves a single observation. The handler records the arrival and stops the
// loop, so run_for returns as soon as the notification comes and otherwise after the whole
// timeout.
int wait(const platform::notify::Notification& notification, std::chrono::milliseconds timeout) {
  platform::RunLoop loop;
  std::error_code error;
  auto center = platform::notify::DistributedCenter::create(loop, error);
  if (!center) {
    std::fprintf(stderr, "kep-notify: %s\n", error.message().c_str());
    return kExitUsage;
  }
  bool received = false;
  const platform::notify::ObserverHandle observer =
      center->add_observer(notification.name, notification.object, [&](const platform::notify::Notification&) {
        received = true;
        loop.stop();
      });
  // run_for returns for either reason, and only `received` tells which.
  loop.run_for(timeout);
  if (!received) std::fprintf(stderr, "kep-notify: timed out\n");
  return received ? 0 : kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  if (kep_tool::asks_for_help(argc, argv)) return kep_tool::help(kUsage);
  // Every command needs at least the command word, NAME and OBJECT, which are argv[1] to argv[3].
  if (argc < 4) return usage();
  std::string command = argv[1];
  platform::notify::Notification notification{argv[2], argv[3]};
  // post takes no options. With extra arguments it falls through to the check below and, not being
  // "wait", gets the usage text.
  if (command == "post" && argc == 4) return post(notification);
  if (command != "wait") return usage();
  std::chrono::milliseconds timeout(10000);
  // The only accepted option form is exactly "--timeout S" after OBJECT. Any other count of
  // arguments is a usage error.
  if (argc == 6 && std::strcmp(argv[4], "--timeout") == 0) {
    char* end = nullptr;
    double seconds = std::strtod(argv[5], &end);
    // strtod must use the whole argument, so "3s" fails. NaN fails !(seconds >= 0), negatives fail
    // too, and values above 86400 (one day) are refused.
    if (end == argv[5] || *end != '\0' || !(seconds >= 0) || seconds > 86400) return usage();
    // Fractions become milliseconds by truncation: 2.5 gives 2500 ms, and 0.0004 gives 0 ms.
    timeout = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  } else if (argc != 4) {
    return usage();
  }
  return wait(notification, timeout);
}
