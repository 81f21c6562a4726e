// What a focus change costs the front end's main loop: the requests it waits on, counted at a
// relay in front of the served input method, with a server that answers, one from before the
// focus messages, and one that has stopped while its connections stay open.
#include <poll.h>

#include <future>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/desktop/desktop_session.h"
#include "platform/desktop/tests/counting_relay.h"
#include "platform/desktop/tests/desktop_test_support.h"
#include "platform/imk/tests/imk_test_support.h"

namespace platform::imk {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using Clock = DesktopSession::Clock;
using testing_support::press;
using wire::MessageId;

constexpr char kRelayName[] = "RelayedInputConnection";

std::vector<std::int32_t> ids(std::initializer_list<MessageId> messages) {
  std::vector<std::int32_t> out;
  for (MessageId id : messages) out.push_back(static_cast<std::int32_t>(id));
  return out;
}

class FocusChangeTest : public testing_support::ServedInputMethodTest {
 protected:
  DesktopOptions relayed_options() {
    DesktopOptions options = testing_support::test_options();
    options.connection_name = kRelayName;
    return options;
  }
  // The server's loop stands still until the returned promise is kept, as a stopped process's
  // would; its connections stay open and take what is sent.
  std::promise<void> stop_server() {
    std::promise<void> resume;
    std::promise<void> stopped;
    std::shared_future<void> resumed = resume.get_future().share();
    server_.run_later(0ms, [&stopped, resumed] {
      stopped.set_value();
      resumed.wait();
    });
    stopped.get_future().wait();
    return resume;
  }

  testing_support::RecordingSink sink_;
};

TEST_F(FocusChangeTest, AFocusChangeWaitsOnOneCallWhichBringsTheMenu) {
  ASSERT_FALSE(server_.error());
  testing_support::CountingRelay relay(kRelayName, testing_support::kTestConnectionName);
  DesktopSession session(relayed_options(), sink_);
  const std::vector<std::int32_t> one_call = ids({MessageId::FocusIn});

  session.focus_in("ctx-1", "editor", Clock::now());
  EXPECT_EQ(session.menu().size(), 7u);
  EXPECT_EQ(relay.take_waited(), one_call);
  EXPECT_TRUE(press(session, 'm'));
  EXPECT_EQ(relay.take_waited(), ids({MessageId::KeyDown}));

  // To another application's new context, leaving a composition behind, and back.
  session.focus_in("ctx-2", "viewer", Clock::now());
  EXPECT_EQ(session.menu().size(), 7u);
  EXPECT_EQ(relay.take_waited(), one_call);
  // The composition left behind ended without its text reaching anyone.
  EXPECT_THAT(sink_.commits, IsEmpty());
  EXPECT_THAT(sink_.preedits, ElementsAre("ni"));
  EXPECT_THAT(log_.take(), ElementsAre("activate nocaps", "key m 46 0 nocaps", "commit",
                                       "deactivate focus ", "activate nocaps"));
  session.focus_in("ctx-1", "editor", Clock::now());
  EXPECT_EQ(session.menu().size(), 7u);
  EXPECT_EQ(relay.take_waited(), one_call);
  // Two connections: the server may take either first.
  EXPECT_THAT(log_.take(), UnorderedElementsAre("deactivate focus ", "activate nocaps"));
  // A focus leaving for no context of the system's costs no wait; a menu asked for later is
  // the server's of the moment.
  session.focus_out(Clock::now());
  EXPECT_THAT(relay.take_waited(), IsEmpty());
  session.focus_in("ctx-1", "editor", Clock::now());
  EXPECT_TRUE(press(session, 'a'));
  EXPECT_EQ(session.menu().size(), 7u);
  EXPECT_EQ(relay.take_waited(), ids({MessageId::FocusIn, MessageId::KeyDown, MessageId::Menu}));
  // A menu item's answer brings the menu it leaves.
  session.invoke_menu_item(1010);
  EXPECT_EQ(session.menu().size(), 7u);
  EXPECT_EQ(relay.take_waited(), ids({MessageId::InvokeMenuItem}));
}

// A server from before the focus messages gets the calls it knows, and typing works as ever.
TEST_F(FocusChangeTest, AnOlderServerGetsTheCallsItKnows) {
  ASSERT_FALSE(server_.error());
  testing_support::CountingRelay relay(kRelayName, testing_support::kTestConnectionName,
                                       /*older_server=*/true);
  DesktopSession session(relayed_options(), sink_);
  session.focus_in("ctx-1", "editor", Clock::now());
  EXPECT_EQ(session.menu().size(), 7u);
  EXPECT_EQ(relay.take_waited(),
            ids({MessageId::CreateContext, MessageId::Activate, MessageId::Menu}));
  EXPECT_TRUE(press(session, 'm'));
  session.focus_in("ctx-2", "editor", Clock::now());
  EXPECT_EQ(session.menu().size(), 7u);
  EXPECT_TRUE(press(session, 'i'));
  EXPECT_EQ(relay.take_waited(),
            ids({MessageId::KeyDown, MessageId::CommitComposition, MessageId::Deactivate,
                 MessageId::CreateContext, MessageId::Activate, MessageId::Menu,
                 MessageId::KeyDown}));
  EXPECT_THAT(sink_.commits, ElementsAre("你好"));
  EXPECT_THAT(log_.take(), ElementsAre("activate nocaps", "key m 46 0 nocaps", "commit",
                                       "deactivate focus ", "activate nocaps",
                                       "key i 34 0 nocaps"));
  session.invoke_menu_item(1010);
  EXPECT_EQ(session.menu().size(), 7u);
  EXPECT_EQ(relay.take_waited(), ids({MessageId::InvokeMenuItem, MessageId::Menu}));
}

// A stopped server costs the focus change that finds it one reply time-out; from then on no
// event of any application waits on it, until it answers again.
TEST_F(FocusChangeTest, AStoppedServerCostsOneWaitAndNoMoreUntilItAnswers) {
  ASSERT_FALSE(server_.error());
  testing_support::CountingRelay relay(kRelayName, testing_support::kTestConnectionName);
  DesktopOptions options = relayed_options();
  options.reply_timeout = 200ms;
  DesktopSession session(options, sink_);
  // Three applications, each with a connection that has served.
  const std::vector<std::pair<std::string, std::string>> contexts = {
      {"ctx-1", "editor"}, {"ctx-2", "viewer"}, {"ctx-3", "notes"}};
  for (const auto& [id, application] : contexts) session.focus_in(id, application, Clock::now());
  session.focus_in("ctx-1", "editor", Clock::now());
  EXPECT_TRUE(press(session, 'm'));
  relay.take_waited();
  log_.take();

  std::promise<void> resume = stop_server();
  std::vector<std::size_t> waits;
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 1; i <= contexts.size(); ++i) {
      const auto& [id, application] = contexts[i % contexts.size()];
      session.focus_in(id, application, Clock::now());
      session.menu();
      // A key, a reset, a caret and a menu item of the focused context.
      press(session, 'm');
      session.reset();
      session.set_caret(10, 20, 2, 16);
      session.invoke_menu_item(1010);
      waits.push_back(relay.take_waited().size());
    }
  }
  EXPECT_THAT(waits, ElementsAre(1u, 0u, 0u, 0u, 0u, 0u));

  // Its answer to a new connection's hello wakes the main loop; keys then reach it.
  resume.set_value();
  std::vector<int> fds = session.descriptors();
  ASSERT_FALSE(fds.empty());
  std::vector<pollfd> watched;
  for (int fd : fds) watched.push_back({fd, POLLIN, 0});
  ASSERT_GE(::poll(watched.data(), watched.size(), 20'000), 1);
  session.serve_pending(Clock::now());
  EXPECT_TRUE(press(session, 'i'));
  EXPECT_THAT(sink_.commits, ElementsAre("你好"));
}

}  // namespace
}  // namespace platform::imk
