/*
 * Tests of notification delivery in three layers: a NotificationCenter that calls observers
 * matching a name and an optional object, the encode/decode pair that turns a Notification into a
 * bounded datagram, and post_distributed with DistributedCenter, which carry notifications between
 * processes through sockets in a private runtime directory. ObserverHandle governs each observer's
 * lifetime: while it is active its observer stays registered, and ending it in any way removes the
 * observer. Cross-process tests fork observer children, which report through a pipe that their
 * centre exists before anything is posted.
 */
#include "platform/notify.h"

#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/tests/runtime_test_support.h"
#include "platform/unix_socket.h"

namespace platform::notify {
namespace {

using namespace std::chrono_literals;
using testing_support::PrivateRuntimeDir;

// An observer given an object hears only posts naming that object, std::nullopt takes any object
// of the name, and a name nobody watches reaches no one; the expected order follows the order the
// observers were added.
TEST(NotificationCenterTest, ObserversGetTheirNameAndObjectOnly) {
  NotificationCenter center;
  std::vector<std::string> seen;
  const ObserverHandle for_object =
      center.add_observer("DICT_UPDATED", std::string("IMKKEP"),
                          [&](const Notification& n) { seen.push_back("object:" + n.object); });
  const ObserverHandle for_any = center.add_observer(
      "DICT_UPDATED", std::nullopt, [&](const Notification& n) { seen.push_back("any:" + n.object); });
  const ObserverHandle other_name =
      center.add_observer("SHUTDOWN", std::nullopt, [&](const Notification&) { seen.push_back("shutdown"); });

  center.post({"DICT_UPDATED", "IMKKEP"});
  center.post({"DICT_UPDATED", "OTHER"});
  center.post({"UNWATCHED", "IMKKEP"});
  EXPECT_EQ(seen, (std::vector<std::string>{"object:IMKKEP", "any:IMKKEP", "any:OTHER"}));
}

// The first observer drops the second's handle in the middle of a post, so the centre must check
// each observer is still registered before calling it; the second is never called, even in that
// first post.
TEST(NotificationCenterTest, ObserverWhoseHandleGoesDuringAPostIsNotCalled) {
  NotificationCenter center;
  int first = 0, second = 0;
  ObserverHandle second_handle;
  const ObserverHandle first_handle = center.add_observer("N", std::nullopt, [&](const Notification&) {
    ++first;
    // Assigning an empty handle ends the old one, which removes its observer.
    second_handle = ObserverHandle();
  });
  second_handle = center.add_observer("N", std::nullopt, [&](const Notification&) { ++second; });
  center.post({"N", ""});
  center.post({"N", ""});
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(center.observer_count(), 1u);
}

// Each way a handle can go: its observer is removed and never called again.
TEST(NotificationCenterTest, ADestroyedHandlesObserverIsNeverCalled) {
  struct Case {
    const char* what;
    std::function<void(std::optional<ObserverHandle>& handle)> end;
  };
  // Reset, assignment and a move into a temporary must each remove the observer just as
  // destruction does.
  const Case cases[] = {
      {"destroyed", [](std::optional<ObserverHandle>& handle) { handle.reset(); }},
      {"reset", [](std::optional<ObserverHandle>& handle) { handle->reset(); }},
      {"assigned over", [](std::optional<ObserverHandle>& handle) { *handle = ObserverHandle(); }},
      {"moved into one destroyed",
       [](std::optional<ObserverHandle>& handle) { ObserverHandle taken = std::move(*handle); }},
  };
  for (const Case& c : cases) {
    NotificationCenter center;
    int calls = 0;
    std::optional<ObserverHandle> handle =
        center.add_observer("N", std::nullopt, [&](const Notification&) { ++calls; });
    // The bystander shows that ending one handle removes only its own observer.
    const ObserverHandle bystander = center.add_observer("N", std::nullopt, [](const Notification&) {});
    center.post({"N", ""});
    ASSERT_EQ(calls, 1) << c.what;
    c.end(handle);
    center.post({"N", ""});
    EXPECT_EQ(calls, 1) << c.what;
    EXPECT_EQ(center.observer_count(), 1u) << c.what;
    EXPECT_TRUE(bystander.active()) << c.what;
  }
}

TEST(NotificationCenterTest, AMovedHandleKeepsItsObserverAndMayOutliveTheCentre) {
  int calls = 0;
  ObserverHandle kept;
  {
    NotificationCenter center;
    ObserverHandle made = center.add_observer("N", std::nullopt, [&](const Notification&) { ++calls; });
    // The move hands over the registration; the emptied source reports inactive.
    kept = std::move(made);
    EXPECT_FALSE(made.active());
    EXPECT_TRUE(kept.active());
    center.post({"N", ""});
    EXPECT_EQ(calls, 1);
  }
  // Once the centre is destroyed its handles report inactive, and resetting one afterwards must
  // not reach the destroyed centre.
  EXPECT_FALSE(kept.active());
  kept.reset();  // the centre is gone: nothing to remove, nothing touched
}

TEST(NotificationWireTest, RoundTripAndRefusals) {
  Notification sample{"DARUZ_DICT_UPDATED", "IMKKEP"};
  auto datagram = encode(sample);
  ASSERT_TRUE(datagram);
  EXPECT_EQ(decode(*datagram), sample);
  EXPECT_EQ(decode(*encode({"N", ""})), (Notification{"N", ""}));

  // encode gives no datagram for an empty name or for a name or object one byte over its limit.
  EXPECT_FALSE(encode({"", "x"}));
  EXPECT_FALSE(encode({std::string(kMaxNameLength + 1, 'n'), ""}));
  EXPECT_FALSE(encode({"n", std::string(kMaxObjectLength + 1, 'o')}));

  struct Case {
    const char* what;
    std::string bytes;
  };
  // decode must refuse a datagram whose size differs from the valid one by even a single byte.
  std::string longer = *datagram + "x";
  std::string shorter = datagram->substr(0, datagram->size() - 1);
  std::string bad_magic = *datagram;
  bad_magic[0] = 'X';
  std::string zero_name = *datagram;
  // Zeroing these two bytes of a valid datagram must make decode refuse it, the case the table
  // calls an empty name.
  zero_name[6] = 0;
  zero_name[7] = 0;
  const Case cases[] = {{"too long", longer},       {"too short", shorter},
                        {"bad magic", bad_magic},   {"empty name", zero_name},
                        {"header only", datagram->substr(0, 10)}, {"empty", ""}};
  for (const Case& c : cases) EXPECT_FALSE(decode(c.bytes)) << c.what;
}

// A child process that observes (name, object) and exits 0 once it arrives, 1 on time-out.
pid_t spawn_observer(const Notification& wanted, int ready_fd) {
  // The parent gets the pid back at once; the child runs on and leaves only through _exit, so it
  // never returns into the test framework.
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  RunLoop loop;
  std::error_code error;
  auto center = DistributedCenter::create(loop, error);
  bool received = false;
  ObserverHandle observer;
  if (center) {
    observer = center->add_observer(wanted.name, wanted.object, [&](const Notification&) {
      received = true;
      loop.stop();
    });
  }
  // The parent waits for this byte before posting, so no post can arrive before the child's
  // observer is registered.
  char byte = center ? 'y' : 'n';
  [[maybe_unused]] auto written = ::write(ready_fd, &byte, 1);
  // Waits at most three seconds; the observer's loop.stop ends the wait early.
  if (center) loop.run_for(3s);
  // The centre is reset by hand because _exit runs no destructors, and the last post in the test
  // expects both sockets gone.
  center.reset();
  ::_exit(received ? 0 : 1);
}

TEST(DistributedNotificationTest, ReachesObserversInTwoOtherProcesses) {
  PrivateRuntimeDir runtime;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  Notification note{"KEPUDBReload", "JEV"};
  pid_t first = spawn_observer(note, ready[1]);
  pid_t second = spawn_observer(note, ready[1]);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  ::close(ready[1]);
  char flags[2];
  // Each read blocks until a child has written, so both children are ready past this point.
  ASSERT_EQ(::read(ready[0], &flags[0], 1), 1);
  ASSERT_EQ(::read(ready[0], &flags[1], 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(flags[0], 'y');
  EXPECT_EQ(flags[1], 'y');

  // A notification for another object reaches the programs but none of these observers.
  std::error_code error;
  // A post for another object still counts both processes as reached, and their observers stay
  // waiting, because only the name and object of note match them.
  EXPECT_EQ(post_distributed({"KEPUDBReload", "OTHER"}, error), std::optional<std::size_t>(2));
  EXPECT_EQ(post_distributed(note, error), std::optional<std::size_t>(2)) << error.message();
  for (pid_t child : {first, second}) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "observer " << child << " missed the notification";
  }
  // Both removed their sockets on the way out.
  EXPECT_EQ(post_distributed(note, error), std::optional<std::size_t>(0));
}

TEST(DistributedNotificationTest, ThePosterReceivesItsOwnNotificationOnItsLoop) {
  PrivateRuntimeDir runtime;
  RunLoop loop;
  std::error_code error;
  auto center = DistributedCenter::create(loop, error);
  ASSERT_TRUE(center) << error.message();
  std::vector<Notification> seen;
  const ObserverHandle observer =
      center->add_observer("SHUTDOWN", std::string("KEP_CELL_DICT_UPDATER"), [&](const Notification& n) {
        seen.push_back(n);
        loop.stop();
      });
  EXPECT_EQ(post_distributed({"SHUTDOWN", "KEP_CELL_DICT_UPDATER"}, error),
            std::optional<std::size_t>(1));
  EXPECT_TRUE(seen.empty());  // delivered by the run loop, not inside post
  EXPECT_TRUE(loop.run_for(60s));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].object, "KEP_CELL_DICT_UPDATER");
}

TEST(DistributedNotificationTest, SocketsOfDeadObserversAreRemovedByTheNextPost) {
  PrivateRuntimeDir runtime;
  // The socket is bound and then closed, leaving a socket file that no process reads.
  auto stale = runtime.path() / "999999-dead.notify";
  int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  socklen_t length = 0;
  ASSERT_TRUE(unix_socket::make_address(stale, address, length));
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
  ::close(fd);

  std::error_code error;
  // The post reaches nobody, counts zero and deletes the file it could not deliver to.
  EXPECT_EQ(post_distributed({"N", "O"}, error), std::optional<std::size_t>(0));
  EXPECT_FALSE(std::filesystem::exists(stale));
}

TEST(DistributedNotificationTest, InvalidNotificationsAreRefused) {
  PrivateRuntimeDir runtime;
  std::error_code error;
  // An empty name gives no count and sets invalid_argument, as encode refuses it.
  EXPECT_FALSE(post_distributed({"", "object"}, error));
  EXPECT_EQ(error, std::errc::invalid_argument);
}

}  // namespace
}  // namespace platform::notify
