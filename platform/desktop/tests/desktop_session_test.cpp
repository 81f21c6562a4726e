// A desktop front end's session against a served input method: contexts by the bus's ids, the
// focus rule, releases, expiry, and a server that goes away.
#include <poll.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/desktop/desktop_session.h"
#include "platform/desktop/tests/desktop_test_support.h"

namespace platform::imk {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Clock = DesktopSession::Clock;
using testing_support::DesktopSessionTest;
using testing_support::press;
using testing_support::RecordingSink;
using testing_support::release;
using testing_support::test_options;

TEST_F(DesktopSessionTest, AWindowLosingTheFocusLeavesItsCompositionBehindAndKeysGoToTheNext) {
  ASSERT_FALSE(server_.error());
  DesktopSession session(test_options(), sink_);
  session.focus_in("ctx-1", "editor", Clock::now());
  EXPECT_TRUE(press(session, 'm'));
  EXPECT_THAT(sink_.preedits, ElementsAre("ni"));

  session.focus_in("ctx-2", "editor", Clock::now());
  // The server committed the first window's composition; none of it reached the second.
  EXPECT_THAT(sink_.commits, IsEmpty());
  EXPECT_THAT(sink_.preedits, ElementsAre("ni"));
  EXPECT_TRUE(press(session, 'i'));
  EXPECT_THAT(sink_.commits, ElementsAre("你好"));
  EXPECT_THAT(log_.take(), ElementsAre("activate nocaps", "key m 46 0 nocaps", "commit",
                                       "deactivate focus ", "activate nocaps",
                                       "key i 34 0 nocaps"));
  EXPECT_EQ(server_.context_count(), 2u);

  // A reset (a click) discards the composition: the application has kept or dropped what it
  // showed by its own rule, and nothing more reaches it.
  EXPECT_TRUE(press(session, 'm'));
  log_.take();
  session.reset();
  EXPECT_THAT(sink_.commits, ElementsAre("你好"));
  EXPECT_THAT(sink_.preedits, ElementsAre("ni", "ni", ""));
  EXPECT_THAT(log_.take(), ElementsAre("commit"));
  // With nothing composed, a reset costs no call.
  session.reset();
  EXPECT_THAT(log_.take(), IsEmpty());
}

// Pages reach the sink of a front end that lists candidates itself, those of the focused
// context only; a server that goes away takes its list with it.
TEST_F(DesktopSessionTest, CandidatePagesOfTheFocusedContextReachAListingFrontEnd) {
  ASSERT_FALSE(server_.error());
  DesktopOptions options = test_options();
  options.candidate_lists = true;
  DesktopSession session(options, sink_);
  session.focus_in("ctx-1", "editor", Clock::now());
  EXPECT_TRUE(press(session, 'v'));
  ASSERT_EQ(sink_.pages.size(), 1u);
  EXPECT_EQ(sink_.pages[0], (CandidatePage{{{"、", "1", ""}, {"：", "2", "mh"}}, 1, 2}));
  EXPECT_TRUE(press(session, 'h'));
  ASSERT_EQ(sink_.pages.size(), 2u);
  EXPECT_TRUE(sink_.pages[1].candidates.empty());

  EXPECT_TRUE(press(session, 'v'));
  ASSERT_EQ(sink_.pages.size(), 3u);
  // A reset hides the list with the composition.
  session.reset();
  ASSERT_EQ(sink_.pages.size(), 4u);
  EXPECT_TRUE(sink_.pages[3].candidates.empty());

  // Without the option the server sends none.
  RecordingSink quiet;
  DesktopSession plain(test_options(), quiet);
  plain.focus_in("ctx-2", "editor", Clock::now());
  EXPECT_TRUE(press(plain, 'v'));
  EXPECT_THAT(quiet.preedits, ElementsAre("v"));
  EXPECT_TRUE(quiet.pages.empty());
}

// A bus tells the caret after the key that showed the marked text: a caret that moved while a
// composition shows reaches the server at once (its window follows), one that did not move or
// came with nothing composed costs nothing.
TEST_F(DesktopSessionTest, ACaretMovedWhileComposingReachesTheServerWithoutWaiting) {
  ASSERT_FALSE(server_.error());
  DesktopSession session(test_options(), sink_);
  session.focus_in("ctx", "editor", Clock::now());
  session.set_caret(10, 20, 2, 16);  // nothing composed yet
  EXPECT_TRUE(press(session, 'm'));
  session.set_caret(200, 100, 2, 20);
  session.set_caret(200, 100, 2, 20);  // the same again
  session.set_caret(230, 100, 2, 20);  // later moves leave the window where it began
  EXPECT_TRUE(press(session, 'a'));  // answered after the caret: the caret was handled first
  EXPECT_THAT(log_.take(), ElementsAre("activate nocaps", "key m 46 0 nocaps",
                                       "caret 200,780,2,20", "key a 0 0 nocaps"));
  // The next composition follows its own first caret.
  EXPECT_TRUE(press(session, 'i'));
  EXPECT_TRUE(press(session, 'm'));
  session.set_caret(400, 100, 2, 20);
  EXPECT_TRUE(press(session, 'a'));
  EXPECT_THAT(log_.take(), ElementsAre("key i 34 0 nocaps", "key m 46 0 nocaps",
                                       "caret 400,780,2,20", "key a 0 0 nocaps"));
}

TEST_F(DesktopSessionTest, AReleaseIsAnsweredAsItsPressWasAndModifiersAreFlagsChanges) {
  ASSERT_FALSE(server_.error());
  DesktopSession session(test_options(), sink_);
  session.focus_in("ctx", "", Clock::now());
  EXPECT_TRUE(press(session, 'a'));
  EXPECT_FALSE(press(session, 'x'));
  EXPECT_FALSE(release(session, 'x'));
  EXPECT_TRUE(release(session, 'a'));
  EXPECT_FALSE(release(session, 'a'));  // no press held: the application's
  EXPECT_FALSE(session.key_event(0xffe1, 50, 0, false, Clock::now()));
  EXPECT_TRUE(session.key_event('A', 38, kXShiftMask, false, Clock::now()));
  EXPECT_FALSE(session.key_event(0xffe1, 50, kXShiftMask, true, Clock::now()));
  EXPECT_FALSE(session.key_event(0xffe9, 64, 0, false, Clock::now()));  // Alt_L
  auto lines = log_.take();
  EXPECT_THAT(lines, ElementsAre("activate nocaps", "key a 0 0 nocaps", "key x 7 0 nocaps",
                                 "flags 56 0x20002 nocaps", "key A 0 0x20002 nocaps",
                                 "flags 56 0 nocaps", "flags 58 0x80020 nocaps"));
}

TEST_F(DesktopSessionTest, EachApplicationSaysHelloUnderItsOwnName) {
  ASSERT_FALSE(server_.error());
  DesktopSession session(test_options(), sink_);
  session.focus_in("ctx-1", "kep-textbox", Clock::now());
  EXPECT_EQ(log_.info().application_path, "kep-textbox");
  session.focus_in("ctx-2", "gedit", Clock::now());
  EXPECT_EQ(log_.info().application_path, "gedit");
  EXPECT_EQ(session.descriptors().size(), 2u);
  // An application whose last context ended leaves the server.
  session.forget("ctx-1");
  EXPECT_EQ(session.descriptors().size(), 1u);
  EXPECT_EQ(server_.context_count(), 1u);
}

TEST_F(DesktopSessionTest, IdleContextsEndAndTheLeastRecentlyUsedMakesRoom) {
  ASSERT_FALSE(server_.error());
  DesktopOptions options = test_options();
  options.max_contexts = 2;
  options.idle_limit = 10min;
  DesktopSession session(options, sink_);
  const auto start = Clock::now();
  session.focus_in("old", "", start);
  session.focus_in("newer", "", start + 1min);
  session.focus_in("newest", "", start + 2min);
  EXPECT_EQ(session.context_count(), 2u);
  EXPECT_EQ(server_.context_count(), 2u);

  session.expire_idle(start + 1min + 10min);  // "newer" idle for its limit; "newest" focused
  EXPECT_EQ(session.context_count(), 1u);
  EXPECT_EQ(server_.context_count(), 1u);
  session.expire_idle(start + 1h);
  EXPECT_EQ(session.context_count(), 1u);
  EXPECT_EQ(session.focused(), "newest");
  EXPECT_TRUE(press(session, 'i'));
}

TEST(DesktopSessionServerTest, AServerThatWentAwayCostsOneKeyAndTheNextServerIsUsedAtOnce) {
  platform::testing_support::PrivateRuntimeDir runtime;
  testing_support::CallLog log;
  testing_support::RecordingMethod method(log);
  auto server = std::make_unique<testing_support::ServerThread>(
      testing_support::kTestConnectionName, method);
  ASSERT_FALSE(server->error());
  RecordingSink sink;
  DesktopSession session(test_options(), sink);
  const auto now = Clock::now();
  session.focus_in("ctx", "", now);
  EXPECT_TRUE(press(session, 'a', now));
  server.reset();

  const auto before = Clock::now();
  EXPECT_FALSE(press(session, 'a', now));
  EXPECT_LT(Clock::now() - before, 2s);
  EXPECT_THAT(session.descriptors(), IsEmpty());
  EXPECT_FALSE(press(session, 'a', now));  // nobody serves: refused at once
  server = std::make_unique<testing_support::ServerThread>(testing_support::kTestConnectionName,
                                                           method);
  ASSERT_FALSE(server->error());
  EXPECT_TRUE(press(session, 'i', now));
  EXPECT_THAT(log.take(), ElementsAre("activate nocaps", "key a 0 0 nocaps", "activate nocaps",
                                      "key i 34 0 nocaps"));
  EXPECT_THAT(sink.commits, ElementsAre("你好"));
}

TEST_F(DesktopSessionTest, AStalledServerCostsOneSlowKeyAndIsNotWaitedOnAgainUntilItAnswers) {
  ASSERT_FALSE(server_.error());
  DesktopOptions options = test_options();
  options.reply_timeout = 300ms;
  DesktopSession session(options, sink_);
  const auto now = Clock::now();
  session.focus_in("ctx", "", now);

  auto started = Clock::now();
  EXPECT_FALSE(press(session, 's', now));
  EXPECT_LT(Clock::now() - started, testing_support::kStall - 500ms);
  // Not waited on again until it answers: keys and focus changes pass at once.
  started = Clock::now();
  EXPECT_FALSE(press(session, 'i', now));
  session.focus_in("ctx-2", "", now);
  session.focus_in("ctx", "", now);
  EXPECT_FALSE(press(session, 'i', now));
  EXPECT_LT(Clock::now() - started, 250ms);  // well under one reply time-out
  EXPECT_THAT(log_.take(), ElementsAre("activate nocaps", "key s 1 0 nocaps"));

  // Its answer to the new connection's hello wakes the main loop; keys then reach it.
  ASSERT_EQ(session.descriptors().size(), 1u);
  pollfd watched{session.descriptors().front(), POLLIN, 0};
  ASSERT_EQ(::poll(&watched, 1, 20'000), 1);
  session.serve_pending(Clock::now());
  EXPECT_TRUE(press(session, 'i', now));
  EXPECT_THAT(sink_.commits, ElementsAre("你好"));
}

// A server that answers a hello between keys serves the focused context at once, and the
// front end hears of it (to show the menu); a context that lost the focus meanwhile waits.
TEST_F(DesktopSessionTest, AServerAnsweringBetweenKeysServesTheFocusedContextOnly) {
  ASSERT_FALSE(server_.error());
  for (const bool focused : {true, false}) {
    RecordingSink sink;
    DesktopOptions options = test_options();
    options.reply_timeout = 300ms;
    DesktopSession session(options, sink);
    const auto now = Clock::now();
    session.focus_in("ctx", "", now);
    EXPECT_EQ(sink.served, 1);
    EXPECT_FALSE(press(session, 's', now));  // stalls the server
    EXPECT_FALSE(press(session, 'i', now));  // a new connection awaits its hello
    if (!focused) session.focus_out(now);
    ASSERT_EQ(session.descriptors().size(), 1u);
    pollfd watched{session.descriptors().front(), POLLIN, 0};
    ASSERT_EQ(::poll(&watched, 1, 20'000), 1);
    session.serve_pending(Clock::now());
    EXPECT_EQ(sink.served, focused ? 2 : 1) << "focused: " << focused;
    log_.take();
  }
}

TEST(TypedLettersTest, AreWhatTheKeysTypeWithoutAnInputMethod) {
  auto keys_of = [](std::string_view script) {
    std::vector<KeyStroke> keys;
    for (char c : script) {
      KeyStroke key;
      key.characters = std::string(1, c == '<' ? '\x7f' : c);
      keys.push_back(key);
    }
    return keys;
  };
  const std::vector<std::pair<std::string_view, std::string>> cases = {
      {"women", "women"}, {"wo'men", "wo'men"}, {"woo<men", "women"}, {"<<ab", "ab"},
      {"ab<<<", ""}, {"ni hao", "ni hao"}};
  for (const auto& [script, letters] : cases) {
    EXPECT_EQ(typed_letters(keys_of(script)), letters) << script;
  }
  KeyStroke arrow;
  arrow.characters = "\xef\x9c\x82";  // a private-use arrow character
  KeyStroke control;
  control.characters = "a";
  control.modifier_flags = kControlFlag;
  EXPECT_EQ(typed_letters({arrow, control}), "");
}

// A server whose composition's keys are kept: "w" marks "wo", "m" marks "ni", "x" is not
// handled, "i" commits 你好.
class HeldCompositionTest : public ::testing::Test {
 protected:
  void start_server() {
    server_ = std::make_unique<testing_support::ServerThread>(testing_support::kTestConnectionName,
                                                              method_);
    ASSERT_FALSE(server_->error());
  }
  platform::testing_support::PrivateRuntimeDir runtime_;
  testing_support::CallLog log_;
  testing_support::RecordingMethod method_{log_};
  std::unique_ptr<testing_support::ServerThread> server_;
  RecordingSink sink_;
};

TEST_F(HeldCompositionTest, ANewServerGetsTheKeysOfTheCompositionAgainAndItComesBackOnce) {
  start_server();
  DesktopOptions options = test_options();
  options.candidate_lists = true;
  DesktopSession session(options, sink_);
  const auto now = Clock::now();
  session.focus_in("ctx", "editor", now);
  EXPECT_TRUE(press(session, 'w', now));
  EXPECT_TRUE(press(session, 'm', now));
  EXPECT_FALSE(session.wake_at());
  EXPECT_TRUE(press(session, 'v', now));
  ASSERT_EQ(sink_.pages.size(), 1u);
  server_.reset();
  // The main loop sees the connection end: the application shows the letters typed instead,
  // without the gone server's list.
  session.serve_pending(now);
  EXPECT_EQ(sink_.preedits.back(), "wmv");
  ASSERT_EQ(sink_.pages.size(), 2u);
  EXPECT_TRUE(sink_.pages[1].candidates.empty());
  EXPECT_TRUE(session.wake_at());
  // Keys typed meanwhile join them; none reaches the application.
  EXPECT_TRUE(press(session, 'x', now));
  EXPECT_TRUE(release(session, 'x'));
  EXPECT_EQ(sink_.preedits.back(), "wmvx");
  session.tick(now);  // nobody serves yet: still held
  EXPECT_EQ(sink_.preedits.back(), "wmvx");
  log_.take();

  start_server();
  session.tick(now);
  EXPECT_FALSE(session.wake_at());
  EXPECT_THAT(log_.take(), ElementsAre("activate nocaps", "key w 13 0 nocaps", "line none",
                                       "key m 46 0 nocaps", "key v 9 0 nocaps",
                                       "key x 7 0 nocaps"));
  EXPECT_EQ(sink_.preedits.back(), "v");
  EXPECT_EQ(sink_.pages.size(), 3u) << "the composition came back with its list";
  EXPECT_TRUE(press(session, 'i', now));
  EXPECT_THAT(sink_.commits, ElementsAre("你好"));
}

TEST_F(HeldCompositionTest, WithoutAServerTheLettersAreCommittedAsTypedOnce) {
  start_server();
  DesktopOptions options = test_options();
  options.hold_limit = 10s;
  DesktopSession session(options, sink_);
  const auto now = Clock::now();
  session.focus_in("ctx", "editor", now);
  EXPECT_TRUE(press(session, 'w', now));
  server_.reset();
  // The key that finds the server gone is held with the composition.
  EXPECT_TRUE(press(session, 'o', now));
  EXPECT_EQ(sink_.preedits.back(), "wo");
  EXPECT_TRUE(session.key_event(0xff08, 22, 0, false, now));  // BackSpace
  EXPECT_TRUE(press(session, 'm', now));
  EXPECT_EQ(sink_.preedits.back(), "wm");
  session.tick(now + 9s);
  EXPECT_THAT(sink_.commits, IsEmpty());
  session.tick(now + 10s);
  EXPECT_THAT(sink_.commits, ElementsAre("wm"));
  EXPECT_EQ(sink_.preedits.back(), "");
  EXPECT_FALSE(session.wake_at());
  session.tick(now + 20s);
  EXPECT_THAT(sink_.commits, ElementsAre("wm"));

  // A key that ends a composition commits the held letters before it reaches the application.
  start_server();
  EXPECT_TRUE(press(session, 'w', now));
  server_.reset();
  EXPECT_TRUE(press(session, 'o', now));
  EXPECT_FALSE(session.key_event(0xff0d, 36, 0, false, now));  // Return
  EXPECT_THAT(sink_.commits, ElementsAre("wm", "wo"));
  EXPECT_EQ(sink_.preedits.back(), "");

  // Escape cancels a held composition as the server would: nothing typed, the key taken, and
  // the next server gets none of its keys.
  start_server();
  EXPECT_TRUE(press(session, 'w', now));
  server_.reset();
  EXPECT_TRUE(press(session, 'o', now));
  EXPECT_TRUE(session.key_event(0xff1b, 9, 0, false, now));  // Escape
  EXPECT_EQ(sink_.preedits.back(), "");
  session.tick(now + 20s);
  EXPECT_THAT(sink_.commits, ElementsAre("wm", "wo"));
  log_.take();
  start_server();
  EXPECT_TRUE(press(session, 'w', now));
  std::vector<std::string> keys_sent;
  for (const std::string& call : log_.take()) {
    if (call.starts_with("key ")) keys_sent.push_back(call);
  }
  EXPECT_THAT(keys_sent, ElementsAre("key w 13 0 nocaps"));
}

// The sink hears once each time the focused context gets its server context: at a focus the
// server answers, with the key that finds a server started meanwhile, when a held composition
// comes back on a new server; never for a context without the focus.
TEST_F(HeldCompositionTest, TheSinkHearsOnceWhenTheFocusedContextGetsItsServerContext) {
  DesktopSession session(test_options(), sink_);
  const auto now = Clock::now();
  session.focus_in("ctx", "editor", now);
  EXPECT_FALSE(press(session, 'x', now));  // nobody serves
  EXPECT_TRUE(session.menu().empty());
  EXPECT_EQ(sink_.served, 0);

  start_server();
  EXPECT_TRUE(press(session, 'w', now));
  EXPECT_EQ(sink_.served, 1);
  EXPECT_FALSE(session.menu().empty());
  EXPECT_TRUE(press(session, 'm', now));
  EXPECT_EQ(sink_.served, 1);

  session.focus_in("other", "editor", now);
  EXPECT_EQ(sink_.served, 2);
  session.focus_in("ctx", "editor", now);
  EXPECT_EQ(sink_.served, 3);

  EXPECT_TRUE(press(session, 'w', now));
  server_.reset();
  session.serve_pending(now);
  ASSERT_TRUE(session.wake_at());
  start_server();
  session.tick(now);
  EXPECT_FALSE(session.wake_at());
  EXPECT_EQ(sink_.served, 4);

  server_.reset();
  session.serve_pending(now);
  session.focus_out(now);
  start_server();
  session.tick(now);
  session.serve_pending(now);
  EXPECT_EQ(sink_.served, 4);
  session.focus_in("ctx", "editor", now);
  EXPECT_EQ(sink_.served, 5);
}

}  // namespace
}  // namespace platform::imk
