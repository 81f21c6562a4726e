// A desktop front end's session against a served input method: contexts by the bus's ids, the
// focus rule, releases, expiry, and a server that goes away.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/imk/desktop_session.h"
#include "platform/imk/tests/imk_test_support.h"

namespace platform::imk {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Clock = DesktopSession::Clock;

// Records each preedit's text and each commit in order, so tests can compare the whole sequence
// the session sent to the front end.
class RecordingSink final : public DesktopSink {
 public:
  void show_preedit(const Preedit& preedit) override { preedits.push_back(preedit.text); }
  void commit_text(std::string_view text) override { commits.emplace_back(text); }
  std::vector<std::string> preedits;
  std::vector<std::string> commits;
};

DesktopOptions test_options() {
  DesktopOptions options;
  options.connection_name = testing_support::kTestConnectionName;
  options.reply_timeout = 2s;  // generous: the tests' server is never meant to stall
  // A zero retry delay lets a session try to reconnect at once; the server-loss test overrides it.
  options.retry_after = 0ms;
  return options;
}

bool press(DesktopSession& session, char letter, Clock::time_point now = Clock::now()) {
  // Casting through unsigned char keeps a letter above 127 from becoming a negative keysym.
  return session.key_event(static_cast<unsigned char>(letter), letter, 0, false, now);
}
// The same as press, but with the release flag set and the current time, since no release here
// needs a given clock.
bool release(DesktopSession& session, char letter) {
  return session.key_event(static_cast<unsigned char>(letter), letter, 0, true, Clock::now());
}

class DesktopSessionTest : public testing_support::ServedInputMethodTest {
 protected:
  // Each test's session writes into this sink; the fixture's log_ and server_ come from
  // ServedInputMethodTest.
  RecordingSink sink_;
};

TEST_F(DesktopSessionTest, AWindowLosingTheFocusLeavesItsCompositionBehindAndKeysGoToTheNext) {
  ASSERT_FALSE(server_.error());
  DesktopSession session(test_options(), sink_);
  // focus_in makes the context ctx-1 on the server, and the log shows it as an activate.
  session.focus_in("ctx-1", "editor", Clock::now());
  EXPECT_TRUE(press(session, 'm'));
  EXPECT_THAT(sink_.preedits, ElementsAre("ni"));

  session.focus_in("ctx-2", "editor", Clock::now());
  // The server committed the first window's composition; none of it reached the second.
  EXPECT_THAT(sink_.commits, IsEmpty());
  EXPECT_THAT(sink_.preedits, ElementsAre("ni"));
  EXPECT_TRUE(press(session, 'i'));
  EXPECT_THAT(sink_.commits, ElementsAre("你好"));
  // The log shows the focus moving: a commit and deactivate for the first context, then an
  // activate for the second. The 'i' key goes only to ctx-2, whose controller inserts 你好.
  EXPECT_THAT(log_.take(), ElementsAre("activate nocaps", "key m 46 0 nocaps", "commit",
                                       "deactivate focus ", "activate nocaps",
                                       "key i 34 0 nocaps"));
  // Two live contexts remain on the server: losing the focus deactivates ctx-1 but does not end
  // it.
  EXPECT_EQ(server_.context_count(), 2u);

  // Reset commits to the focused window.
  session.reset();
  // reset reaches commitComposition, whose inserted 你 lands after 你好 in the sink.
  EXPECT_THAT(sink_.commits, ElementsAre("你好", "你"));
}

TEST_F(DesktopSessionTest, AReleaseIsAnsweredAsItsPressWasAndModifiersAreFlagsChanges) {
  ASSERT_FALSE(server_.error());
  DesktopSession session(test_options(), sink_);
  session.focus_in("ctx", "", Clock::now());
  EXPECT_TRUE(press(session, 'a'));
  // 'x' is the one key the recording controller leaves unhandled, so both its press and its
  // release answer false, while 'a' answers true for both.
  EXPECT_FALSE(press(session, 'x'));
  EXPECT_FALSE(release(session, 'x'));
  EXPECT_TRUE(release(session, 'a'));
  EXPECT_FALSE(release(session, 'a'));  // no press held: the application's
  // Shift alone goes to the server as a flags change and is never handled; the shifted 'A' after
  // it is a key carrying the Shift flag.
  EXPECT_FALSE(session.key_event(0xffe1, 50, 0, false, Clock::now()));
  EXPECT_TRUE(session.key_event('A', 38, kXShiftMask, false, Clock::now()));
  EXPECT_FALSE(session.key_event(0xffe1, 50, kXShiftMask, true, Clock::now()));
  EXPECT_FALSE(session.key_event(0xffe9, 64, 0, false, Clock::now()));  // Alt_L
  // No release appears in the log: only presses and modifier changes are sent, and a release's
  // answer comes from the session's record of its press.
  auto lines = log_.take();
  EXPECT_THAT(lines, ElementsAre("activate nocaps", "key a 0 0 nocaps", "key x 7 0 nocaps",
                                 "flags 56 0x20002 nocaps", "key A 0 0x20002 nocaps",
                                 "flags 56 0 nocaps", "flags 58 0x80020 nocaps"));
}

TEST_F(DesktopSessionTest, EachApplicationSaysHelloUnderItsOwnName) {
  ASSERT_FALSE(server_.error());
  DesktopSession session(test_options(), sink_);
  session.focus_in("ctx-1", "kep-textbox", Clock::now());
  // The hello's application path is the name passed to focus_in, and log_.info keeps the info of
  // the newest controller.
  EXPECT_EQ(log_.info().application_path, "kep-textbox");
  session.focus_in("ctx-2", "gedit", Clock::now());
  EXPECT_EQ(log_.info().application_path, "gedit");
  // Two application names give two descriptors.
  EXPECT_EQ(session.descriptors().size(), 2u);
}

TEST_F(DesktopSessionTest, IdleContextsEndAndTheLeastRecentlyUsedMakesRoom) {
  ASSERT_FALSE(server_.error());
  DesktopOptions options = test_options();
  // Room for two contexts, each ending after 10 minutes without use.
  options.max_contexts = 2;
  options.idle_limit = 10min;
  DesktopSession session(options, sink_);
  const auto start = Clock::now();
  session.focus_in("old", "", start);
  session.focus_in("newer", "", start + 1min);
  // A third context needs room, so the least recently used one, "old", ends both in the session
  // and on the server.
  session.focus_in("newest", "", start + 2min);
  EXPECT_EQ(session.context_count(), 2u);
  EXPECT_EQ(server_.context_count(), 2u);

  session.expire_idle(start + 1min + 10min);  // "newer" idle for its limit; "newest" focused
  EXPECT_EQ(session.context_count(), 1u);
  EXPECT_EQ(server_.context_count(), 1u);
  // An hour on, "newest" stays even past its idle limit while it holds the focus.
  session.expire_idle(start + 1h);
  EXPECT_EQ(session.context_count(), 1u);
  EXPECT_EQ(session.focused(), "newest");
  // The surviving context still works: 'i' is handled.
  EXPECT_TRUE(press(session, 'i'));
}

TEST(DesktopSessionServerTest, AServerThatWentAwayCostsOneKeyAndTheNextServerIsUsed) {
  platform::testing_support::PrivateRuntimeDir runtime;
  testing_support::CallLog log;
  testing_support::RecordingMethod method(log);
  auto server = std::make_unique<testing_support::ServerThread>(
      testing_support::kTestConnectionName, method);
  ASSERT_FALSE(server->error());
  RecordingSink sink;
  DesktopOptions options = test_options();
  options.retry_after = 1h;  // driven by the clock handed in, not by waiting
  DesktopSession session(options, sink);
  const auto start = Clock::now();
  session.focus_in("ctx", "", start);
  EXPECT_TRUE(press(session, 'a', start));
  // Destroying the thread ends the server and leaves the session holding a dead connection.
  server.reset();

  const auto before = Clock::now();
  // The first key after the loss fails well within the 2 s reply timeout, and the session drops
  // its descriptor.
  EXPECT_FALSE(press(session, 'a', start));
  EXPECT_LT(Clock::now() - before, 2s);
  EXPECT_THAT(session.descriptors(), IsEmpty());
  server = std::make_unique<testing_support::ServerThread>(testing_support::kTestConnectionName,
                                                           method);
  ASSERT_FALSE(server->error());
  EXPECT_FALSE(press(session, 'i', start + 1min));  // before the retry: the application's
  // At start + 1h the retry delay has passed, so the session reaches the new server, and the key
  // is handled with the controller's 你好.
  EXPECT_TRUE(press(session, 'i', start + 1h));
  EXPECT_THAT(sink.commits, ElementsAre("你好"));
}

}  // namespace
}  // namespace platform::imk
