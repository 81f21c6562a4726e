// What a front end inside another program's main loop needs of the client library: a
// descriptor to wait on, serving what arrived without waiting, discarding a composition, and
// calls that give up on a stalled server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>

#include "platform/imk/client.h"
#include "platform/imk/tests/imk_test_support.h"

namespace platform::imk {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using testing_support::RecordingDocument;
using testing_support::terminal_info;
using Write = RecordingDocument::Write;

// A range at the 64-bit not-found location with no length, as the default terminal_info client,
// with word width 64, receives.
constexpr Range kNotFound{kNotFound64, 0};

// Waits up to `bound` for input on fd. poll returns 1 when the one watched descriptor is ready, 0
// on a timeout and -1 on an error, so only readiness gives true.
bool readable_within(int fd, std::chrono::milliseconds bound) {
  pollfd watched{fd, POLLIN, 0};
  return ::poll(&watched, 1, static_cast<int>(bound.count())) == 1;
}

class ForeignLoopTest : public testing_support::ServedInputMethodTest {};

TEST_F(ForeignLoopTest, TheDescriptorWakesTheLoopAndServingPendingAppliesWithoutWaiting) {
  ASSERT_FALSE(server_.error());
  RecordingDocument document;
  auto connection = connect();
  ASSERT_TRUE(connection);
  const std::uint32_t context = connection->create_context(document);
  ASSERT_NE(context, 0u);
  // The descriptor must be valid for a foreign loop to wait on it.
  ASSERT_GE(connection->descriptor(), 0);

  // Nothing sent: serving returns at once and applies nothing.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(connection->serve_pending());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
  EXPECT_TRUE(document.writes.empty());

  // These writes run on the server's thread through the newest client, with no key pending, so
  // only serving the descriptor brings them in.
  server_.run_later(0ms, [this] {
    method_.last_client()->set_marked_text("hao", {3, 0}, kNotFound, {});
    method_.last_client()->insert_text("好", kNotFound);
  });
  std::vector<Write> expected{Write{"marked", "hao", {3, 0}, kNotFound},
                              Write{"insert", "好", kNotFound, {}}};
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // The two writes may come in one read or in several, so the loop waits and serves until both are
  // applied or 10 s pass.
  while (document.writes.size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(readable_within(connection->descriptor(), 10s));
    ASSERT_TRUE(connection->serve_pending()) << connection->error().message();
  }
  EXPECT_EQ(document.writes, expected);
  EXPECT_FALSE(connection->error());
}

TEST_F(ForeignLoopTest, DiscardingACompositionDropsOnlyThatContextsTexts) {
  ASSERT_FALSE(server_.error());
  RecordingDocument left, right;
  auto connection = connect();
  ASSERT_TRUE(connection);
  const std::uint32_t left_context = connection->create_context(left);
  const std::uint32_t right_context = connection->create_context(right);
  ASSERT_NE(left_context, 0u);
  ASSERT_NE(right_context, 0u);
  // 'm' leaves the marked text ni on the left context only.
  ASSERT_EQ(connection->key_down(left_context, *key_for_character('m')), true);

  // The discard runs the server's commit, logged below, but the commit's insert of 你 and its
  // removal of the marked text never reach the left document.
  EXPECT_TRUE(connection->discard_composition(left_context));
  EXPECT_THAT(left.writes, ElementsAre(Write{"marked", "ni", {2, 0}, kNotFound}));
  EXPECT_THAT(log_.take(), ElementsAre("key m 46 0 nocaps", "commit"));

  // Another context's commit, and the discarded context's later texts, arrive as ever.
  EXPECT_TRUE(connection->commit_composition(right_context));
  // The right context's commit brings both writes commitComposition makes, in its order.
  EXPECT_THAT(right.writes, ElementsAre(Write{"insert", "你", kNotFound, {}},
                                        Write{"marked", "", {0, 0}, kNotFound}));
  ASSERT_EQ(connection->key_down(left_context, *key_for_character('i')), true);
  // The left context still lives, so a later 'i' inserts as usual.
  EXPECT_EQ(left.writes.back(), (Write{"insert", "你好", kNotFound, {}}));
}

TEST_F(ForeignLoopTest, ACallToAStalledServerFailsAtItsReplyTimeoutAndAFreshConnectionWorks) {
  ASSERT_FALSE(server_.error());
  Connection::Options options;
  // Far shorter than the 3 s kStall that 's' sleeps, so the call gives up while the server is
  // still asleep.
  options.reply_timeout = 300ms;
  std::error_code error;
  auto connection = Connection::connect(testing_support::kTestConnectionName, terminal_info(),
                                        options, error);
  ASSERT_TRUE(connection) << error.message();
  RecordingDocument document;
  const std::uint32_t context = connection->create_context(document);
  ASSERT_NE(context, 0u);

  const auto started = std::chrono::steady_clock::now();
  // nullopt means no answer at all, unlike false, which means a key not handled.
  EXPECT_EQ(connection->key_down(context, *key_for_character('s')), std::nullopt);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, 300ms);
  // Bounded below by the timeout and above by kStall less a margin, which shows the call did not
  // wait out the stall.
  EXPECT_LT(took, testing_support::kStall - 500ms);
  EXPECT_EQ(connection->error(), std::errc::timed_out);
  // The timed-out connection closes: its descriptor becomes -1 and serving fails from then on.
  EXPECT_EQ(connection->descriptor(), -1);
  EXPECT_FALSE(connection->serve_pending());

  // Once the server is back, a new connection (the default waits long enough) is answered.
  auto again = Connection::connect(testing_support::kTestConnectionName, terminal_info(), error);
  ASSERT_TRUE(again) << error.message();
  RecordingDocument fresh;
  const std::uint32_t fresh_context = again->create_context(fresh);
  ASSERT_NE(fresh_context, 0u);
  EXPECT_EQ(again->key_down(fresh_context, *key_for_character('i')), true);
}

}  // namespace
}  // namespace platform::imk
