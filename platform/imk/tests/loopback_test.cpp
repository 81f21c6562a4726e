// An application and the server talking over a real socket: the server's loop on a thread,
// the client library on the test's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "platform/imk/client.h"
#include "platform/imk/gesture_player.h"
#include "platform/imk/tests/imk_test_support.h"
#include "platform/testing/eventually.h"
#include "platform/tests/runtime_test_support.h"

namespace platform::imk {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::CallLog;
using testing_support::RecordingDocument;
using testing_support::RecordingMethod;
using testing_support::ServerThread;
using Write = RecordingDocument::Write;

// The fixture's connection name, shortened for the tests that build their own servers.
constexpr const char* kName = testing_support::kTestConnectionName;
using testing_support::terminal_info;

class LoopbackTest : public testing_support::ServedInputMethodTest {
 protected:
  // A connection with one context on `document`.
  std::pair<std::unique_ptr<Connection>, std::uint32_t> open_context(
      Document& document, const ClientInfo& info = terminal_info()) {
    // connect reports its own failure; a null connection leaves context 0, which the EXPECT below
    // then flags as well.
    auto connection = connect(info);
    std::uint32_t context = connection ? connection->create_context(document) : 0;
    EXPECT_NE(context, 0u);
    return {std::move(connection), context};
  }
};

TEST_F(LoopbackTest, EventsReachTheControllerWithKeyCodeFlagsAndCapsLock) {
  // A server that failed to start would make every later call fail, so checking first reports the
  // real cause.
  ASSERT_FALSE(server_.error()) << server_.error().message();
  RecordingDocument document;
  auto [connection, context] = open_context(document);
  ASSERT_TRUE(connection);
  ASSERT_NE(context, 0u);

  // The hello sent at connect carries terminal_info's fields, which the server hands to
  // createController through Client::info.
  ClientInfo seen = log_.info();
  EXPECT_EQ(seen.application_path, "/Applications/Terminal.app");
  EXPECT_EQ(seen.bundle_identifier, "com.example.terminal");
  EXPECT_EQ(seen.word_width, 64);
  EXPECT_EQ(seen.supports_unicode, std::optional<bool>(true));
  // The server reports the peer's process id, which here is the test process itself, since client
  // and server run on two of its threads.
  EXPECT_EQ(log_.pid(), ::getpid());

  // true turns caps lock on for the activation only; the keys after it report nocaps unless their
  // script asks for caps.
  EXPECT_TRUE(connection->activate(context, true));
  std::string error;
  // Four strokes: plain n, a with caps lock, 1 with option, and x, the one key the controller
  // leaves unhandled.
  auto keys = parse_key_script("n<caps-a><opt-1>x", &error);
  ASSERT_TRUE(keys) << error;
  std::vector<std::optional<bool>> handled;
  for (const KeyStroke& key : *keys) handled.push_back(connection->key_down(context, key));
  // A left Shift press sent as a flags change, which the recording controller answers false.
  handled.push_back(
      connection->flags_changed(context, kShiftFlag | kLeftShiftBit, 56));
  EXPECT_THAT(handled, ElementsAre(true, true, true, false, false));
  // The two deactivations log their reason: the input-source one with the new source's id, the
  // focus one with an empty name.
  EXPECT_TRUE(connection->deactivate(context, DeactivationReason::InputSourceChanged,
                                     "com.example.abc"));
  EXPECT_TRUE(connection->deactivate(context, DeactivationReason::FocusMoved));
  EXPECT_THAT(log_.take(), ElementsAre("activate caps", "key n 45 0 nocaps",
                                       "key a 0 0x10000 caps", "key 1 18 0x80000 nocaps",
                                       "key x 7 0 nocaps", "flags 56 0x20002 nocaps",
                                       "deactivate source com.example.abc", "deactivate focus "));
}

TEST_F(LoopbackTest, MarkedTextAndInsertsReachTheDocumentSizedForTheWordWidth) {
  ASSERT_FALSE(server_.error());
  // The not-found location each word width sends, which are the largest signed 32-bit and 64-bit
  // values.
  const std::pair<int, std::uint64_t> cases[] = {{32, 0x7FFFFFFFull},
                                                 {64, 0x7FFFFFFFFFFFFFFFull}};
  for (const auto& [width, not_found] : cases) {
    SCOPED_TRACE(width);
    RecordingDocument document;
    // Each width gets its own connection and document, so no writes carry over between the cases.
    auto [connection, context] = open_context(document, terminal_info(width));
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->activate(context, false));
    ASSERT_EQ(connection->key_down(context, *key_for_character('m')), true);
    ASSERT_EQ(connection->key_down(context, *key_for_character('i')), true);
    // The controller builds its ranges from client.not_found(), so the same code sends each
    // width's own value.
    EXPECT_THAT(document.writes,
                ElementsAre(Write{"marked", "ni", {2, 0}, {not_found, 0}},
                            Write{"insert", "你好", {not_found, 0}, {}}));
    // Only the marked text has a style; the controller's selected-raw-text highlight reaches the
    // document as a thick underline.
    EXPECT_THAT(document.marked_styles, ElementsAre(MarkedTextStyle{Underline::Thick}));
  }
}

TEST_F(LoopbackTest, QueriesAreAnsweredFromTheDocumentWhileTheKeyWaits) {
  ASSERT_FALSE(server_.error());
  RecordingDocument document;
  auto [connection, context] = open_context(document);
  ASSERT_TRUE(connection);
  // 'q' makes the controller ask for the selected range, a substring and the line rectangle while
  // the key is pending, and the client answers each one from RecordingDocument inside key_down.
  EXPECT_EQ(connection->key_down(context, *key_for_character('q')), true);
  // 3,0 is the document's fixed caret, 你 is its substring at {0,1}, and 100,500,0,16 is its
  // default line.
  EXPECT_THAT(log_.take(), ElementsAre("key q 12 0 nocaps", "query 3,0 你 100,500,0,16"));
}

TEST_F(LoopbackTest, AFixedLineTravelsWithTheKeyAndIsNotAskedFor) {
  ASSERT_FALSE(server_.error());
  RecordingDocument document;
  auto [connection, context] = open_context(document);
  ASSERT_TRUE(connection);
  struct Case {
    std::optional<Rect> line;
    const char* described;
  };
  // A fixed rectangle and a fixed none; both are sent, the latter as no rectangle.
  const Case cases[] = {{Rect{7, 8, 0, 20}, "7,8,0,20"}, {std::nullopt, "none"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.described);
    // With fixed_line set, line_rect_is_fixed is true, so the client reads the line once to send
    // it with the key.
    document.fixed_line = c.line;
    document.line_rect_asked = 0;
    EXPECT_EQ(connection->key_down(context, *key_for_character('q')), true);
    EXPECT_THAT(log_.take(),
                ElementsAre("key q 12 0 nocaps", std::string("query 3,0 你 ") + c.described));
    // Read once, to be sent; never asked for by the server.
    EXPECT_EQ(document.line_rect_asked, 1);
  }
  // A flags change between keys, which appears in the log before the next key.
  EXPECT_EQ(connection->flags_changed(context, kShiftFlag | kLeftShiftBit, 56), false);

  // The line goes with one key only: a document whose line is not fixed is asked.
  document.fixed_line.reset();
  document.line_rect_asked = 0;
  EXPECT_EQ(connection->key_down(context, *key_for_character('q')), true);
  EXPECT_THAT(log_.take(), ElementsAre("flags 56 0x20002 nocaps", "key q 12 0 nocaps",
                                       "query 3,0 你 100,500,0,16"));
  EXPECT_EQ(document.line_rect_asked, 1);
}

TEST_F(LoopbackTest, WritesOfAKeyReachTheDocumentBeforeItsQueriesAndItsAnswer) {
  ASSERT_FALSE(server_.error());
  RecordingDocument document;
  auto [connection, context] = open_context(document);
  ASSERT_TRUE(connection);
  constexpr std::uint64_t not_found = 0x7FFFFFFFFFFFFFFFull;  // a 64-bit client's
  // 'w' marks wo and then asks for the line rectangle, both while handling the key.
  EXPECT_EQ(connection->key_down(context, *key_for_character('w')), true);
  // writes_before_line_rect holds the number of writes at the time of the line query. A value of 1
  // means the marked text was applied before that query, rather than held until the key's reply.
  EXPECT_EQ(document.writes_before_line_rect, 1u) << "the marked text came after the query";
  EXPECT_THAT(document.writes, ElementsAre(Write{"marked", "wo", {2, 0}, {not_found, 0}}));
  EXPECT_THAT(log_.take(), ElementsAre("key w 13 0 nocaps", "line 100,500,0,16"));
}

// The candidates travel with the key's answer, after the marked text they go with, to a client
// that asked for them; another client hears nothing of them.
TEST_F(LoopbackTest, CandidatesReachAClientThatAskedForThemInOrderWithTheMarkedText) {
  ASSERT_FALSE(server_.error());
  // Each pass opens a new connection whose hello says whether it wants candidates.
  for (bool wants : {true, false}) {
    SCOPED_TRACE(wants);
    ClientInfo info = terminal_info();
    info.wants_candidates = wants;
    RecordingDocument document;
    auto [connection, context] = open_context(document, info);
    ASSERT_TRUE(connection);
    EXPECT_EQ(log_.info().wants_candidates, wants);
    // Two 'v' keys show the same page twice, and the two 'h' keys below hide the list twice.
    EXPECT_EQ(connection->key_down(context, *key_for_character('v')), true);
    EXPECT_EQ(connection->key_down(context, *key_for_character('v')), true);
    EXPECT_EQ(connection->key_down(context, *key_for_character('h')), true);
    EXPECT_EQ(connection->key_down(context, *key_for_character('h')), true);
    constexpr std::uint64_t not_found = 0x7FFFFFFFFFFFFFFFull;
    const Write marked{"marked", "v", {1, 0}, {not_found, 0}};
    if (wants) {
      // The same page again, or a hidden list hidden again, is not sent.
      EXPECT_THAT(document.writes,
                  ElementsAre(marked, Write{"candidates", "1:、 2:：/mh (1/2)", {}, {}}, marked,
                              Write{"candidates", " (0/0)", {}, {}}));
    } else {
      // Without wants_candidates only the marked texts arrive, and the hide keys write nothing.
      EXPECT_THAT(document.writes, ElementsAre(marked, marked));
    }
  }
}

TEST_F(LoopbackTest, AQueryUnansweredInTimeIsNoAnswerAndTheKeyIsStillAnswered) {
  ASSERT_FALSE(server_.error());
  RecordingDocument document;
  // Slower than the query deadline by 250 ms, so the first query outlasts it.
  document.slow_selected_range = kQueryTimeout + 250ms;
  auto [connection, context] = open_context(document);
  ASSERT_TRUE(connection);
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(connection->key_down(context, *key_for_character('q')), true);
  // key_down itself waits at least the deadline and then still gets its answer.
  EXPECT_GE(std::chrono::steady_clock::now() - started, kQueryTimeout);
  // Once a deadline has passed, the key's other queries are not asked: no answer at once.
  EXPECT_THAT(log_.take(), ElementsAre("key q 12 0 nocaps", "query none none none"));

  // The late answer came before this key, so the application is asked again; that answer is
  // not taken for the answer of the new first query.
  document.slow_selected_range.reset();
  EXPECT_EQ(connection->key_down(context, *key_for_character('q')), true);
  EXPECT_THAT(log_.take(), ElementsAre("key q 12 0 nocaps", "query 3,0 你 100,500,0,16"));
}

TEST_F(LoopbackTest, TextsThatAreNotUtf8AreRefusedAtTheProtocol) {
  ASSERT_FALSE(server_.error());
  RecordingDocument document;
  auto [connection, context] = open_context(document);
  ASSERT_TRUE(connection);

  // A key: answered "not handled" without reaching the controller.
  EXPECT_EQ(connection->key_down(context, KeyStroke{"\xc3(", 0, 0}), false);
  // A request: an error answer, and the connection stays usable.
  EXPECT_FALSE(connection->deactivate(context, DeactivationReason::InputSourceChanged, "\xff"));
  // The request failed with invalid_argument, yet the later keys still go through on the same
  // connection.
  EXPECT_EQ(connection->error(), std::errc::invalid_argument);
  // The server's text: never reaches the document.
  EXPECT_EQ(connection->key_down(context, *key_for_character('b')), true);
  // A query answer: no answer for the controller.
  document.substring_answer = "\xe4\xbd";
  // The substring answer is replaced with bytes the protocol is expected to refuse, so the
  // controller logs none for it while the other two answers arrive.
  EXPECT_EQ(connection->key_down(context, *key_for_character('q')), true);
  EXPECT_THAT(log_.take(), ElementsAre("key b 11 0 nocaps", "key q 12 0 nocaps",
                                       "query 3,0 none 100,500,0,16"));
  // Neither the marked text of 'b' nor anything from 'q' wrote to the document.
  EXPECT_THAT(document.writes, IsEmpty());

  // A hello: the connection is refused.
  ClientInfo bad = terminal_info();
  bad.bundle_identifier = "com.example.\x80";
  std::error_code error;
  // A refused hello gives no connection and sets error.
  EXPECT_FALSE(Connection::connect(kName, bad, error));
  EXPECT_EQ(error, std::errc::invalid_argument);
}

TEST_F(LoopbackTest, CompositionStringsMenuAndCommitReachTheController) {
  ASSERT_FALSE(server_.error());
  RecordingDocument document;
  auto [connection, context] = open_context(document);
  ASSERT_TRUE(connection);
  // Both strings come straight from the controller; its nullopt composed string arrives as an
  // empty string.
  EXPECT_EQ(connection->original_string(context), std::optional<std::string>("ni'hao"));
  EXPECT_EQ(connection->composed_string(context), std::optional<std::string>(""));
  auto items = connection->menu(context);
  ASSERT_TRUE(items);
  // All seven items, the separator included, reach the client in the controller's order.
  ASSERT_EQ(items->size(), 7u);
  EXPECT_EQ((*items)[0].tag, 1010);
  EXPECT_EQ((*items)[0].title, "繁體輸出");
  EXPECT_EQ((*items)[0].state, 1);
  EXPECT_EQ((*items)[0].key_equivalent, "t");
  EXPECT_EQ((*items)[0].key_modifiers, kControlFlag | kShiftFlag);
  EXPECT_TRUE((*items)[1].separator);
  EXPECT_FALSE((*items)[3].enabled);
  EXPECT_EQ((*items)[4].key_equivalent, " ");
  // Invoking an item by tag and committing both reach the controller, and they are logged in call
  // order.
  EXPECT_TRUE(connection->invoke_menu_item(context, 1010));
  EXPECT_TRUE(connection->commit_composition(context));
  EXPECT_THAT(log_.take(), ElementsAre("invoke 1010", "commit"));
}

// Focus-in makes the context when asked, activates it and brings its menu in one call;
// focus-out goes without waiting, and a composition it discards sends the document nothing.
TEST_F(LoopbackTest, FocusInBringsTheMenuAndFocusOutDiscardsWithoutTexts) {
  ASSERT_FALSE(server_.error());
  auto connection = connect();
  ASSERT_TRUE(connection);
  RecordingDocument document;
  // Context 0 asks focus_in to create a context, and true activates it with caps lock, as the
  // log's "activate caps" shows.
  auto focused = connection->focus_in(0, document, true);
  ASSERT_TRUE(focused);
  ASSERT_NE(focused->context, 0u);
  ASSERT_EQ(focused->menu.size(), 7u);
  EXPECT_EQ(focused->menu[0].title, "繁體輸出");
  const std::uint32_t context = focused->context;
  EXPECT_EQ(connection->key_down(context, *key_for_character('m')), true);
  // focus_out with true discards the composition: the server commits, yet the commit's texts never
  // reach the document.
  EXPECT_TRUE(connection->focus_out(context, true));
  // Refocusing the same id keeps its context and activates it again, this time without caps lock.
  focused = connection->focus_in(context, document, false);
  ASSERT_TRUE(focused);
  EXPECT_EQ(focused->context, context);
  // The composition's text and the marked text's removal stayed at the server.
  EXPECT_THAT(document.writes, ElementsAre(Write{"marked", "ni", {2, 0}, {kNotFound64, 0}}));
  EXPECT_THAT(log_.take(), ElementsAre("activate caps", "key m 46 0 nocaps", "commit",
                                       "deactivate focus ", "activate nocaps"));
  // A context the server does not know is refused, the connection kept.
  EXPECT_FALSE(connection->focus_in(context + 7, document, false));
  EXPECT_EQ(connection->error(), std::errc::invalid_argument);
  // The connection still answers keys after the refusal.
  EXPECT_EQ(connection->key_down(context, *key_for_character('a')), true);
}

TEST_F(LoopbackTest, MenuKeyEquivalentsInvokeTheirItemInsteadOfReachingTheController) {
  ASSERT_FALSE(server_.error());
  RecordingDocument document;
  auto [connection, context] = open_context(document);
  ASSERT_TRUE(connection);
  struct Case {
    const char* script;
    const char* reached;
  };
  // Items 1010, 1200 and 1400 match only with their exact modifiers, and caps lock does not
  // matter. Keys with extra or missing modifiers, the disabled item 1300's d, and item 1500's m,
  // which has no modifiers, all reach the controller.
  const Case cases[] = {
      {"<ctrl-shift-t>", "invoke 1010"},
      {"<ctrl-T>", "invoke 1010"},  // a capital carries Shift itself
      {"<caps-ctrl-shift-t>", "invoke 1010"},
      {"<shift-opt-a>", "invoke 1200"},
      {"<ctrl-space>", "invoke 1400"},
      {"<ctrl-t>", "key t 17 0x40000 nocaps"},
      {"<ctrl-opt-shift-t>", "key t 17 0xe0000 nocaps"},
      {"<shift-t>", "key t 17 0x20000 nocaps"},
      {"<ctrl-d>", "key d 2 0x40000 nocaps"},
      {"<space>", "key   49 0 nocaps"},
      {"m", "key m 46 0 nocaps"},
      {"<ctrl-m>", "key m 46 0x40000 nocaps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    auto keys = parse_key_script(c.script, nullptr);
    ASSERT_TRUE(keys && keys->size() == 1);
    // A matched key equivalent is answered as handled, even though the controller never sees the
    // key.
    EXPECT_EQ(connection->key_down(context, keys->front()), true);
    EXPECT_THAT(log_.take(), ElementsAre(c.reached));
  }
  // Modifier keys alone are never a menu's key equivalent.
  EXPECT_EQ(connection->flags_changed(context, kControlFlag | kShiftFlag | kLeftShiftBit, 56),
            false);
  EXPECT_THAT(log_.take(), ElementsAre("flags 56 0x60002 nocaps"));
}

TEST_F(LoopbackTest, GesturesArriveAsTheirEventsAndCapsLockGoesWithTheLaterOnes) {
  ASSERT_FALSE(server_.error());
  RecordingDocument document;
  auto [connection, context] = open_context(document);
  ASSERT_TRUE(connection);
  // The gestures expand into key and flag events, and caps-on and caps-off set caps lock for the
  // events after them.
  auto gestures = parse_gesture_script(
      "<shift-tap><caps-on>a<rshift><menu:1010><deactivate:com.example.abc><activate>"
      "<caps-off>b<ctrl-tap><deactivate>",
      nullptr);
  ASSERT_TRUE(gestures);
  // The player drives the connection for one context and keeps track of caps lock across gestures.
  GesturePlayer player(*connection, context);
  std::vector<std::optional<bool>> answers;
  for (const Gesture& gesture : *gestures) answers.push_back(player.play(gesture));
  EXPECT_THAT(answers, ElementsAre(false, false, false, true, false, false, true, true, true,
                                   false, true, false, false, true));
  // Caps lock shows on every event from caps-on until caps-off, the activation included.
  EXPECT_THAT(log_.take(),
              ElementsAre("flags 56 0x20002 nocaps", "flags 56 0 nocaps",
                          "flags 57 0x10000 caps", "key a 0 0x10000 caps",
                          "flags 60 0x30004 caps", "flags 60 0x10000 caps", "invoke 1010",
                          "deactivate source com.example.abc", "activate caps",
                          "flags 57 0 nocaps", "key b 11 0 nocaps", "flags 59 0x40001 nocaps",
                          "flags 59 0 nocaps", "deactivate focus "));
  // caps-off leaves the player's caps lock off at the end.
  EXPECT_FALSE(player.caps_lock());
}

TEST_F(LoopbackTest, ContextsEndWithDestroyAndWithTheirConnection) {
  ASSERT_FALSE(server_.error());
  auto connection = connect();
  ASSERT_TRUE(connection);
  RecordingDocument first, second;
  std::uint32_t one = connection->create_context(first);
  std::uint32_t two = connection->create_context(second);
  // Each context on one connection gets its own id.
  ASSERT_NE(one, two);
  EXPECT_EQ(server_.context_count(), 2u);

  connection->destroy_context(one);
  EXPECT_EQ(server_.context_count(), 1u);
  EXPECT_EQ(log_.destroyed(), 1);
  // The destroyed context's id is no longer known, so a key sent to it gets no answer.
  EXPECT_EQ(connection->key_down(one, *key_for_character('a')), std::nullopt);

  // Gone mid-composition: the controller goes with the connection, the server stays.
  ASSERT_EQ(connection->key_down(two, *key_for_character('m')), true);
  // Dropping the Connection closes its socket, and the server then ends context two together with
  // its controller.
  connection.reset();
  // The server's loop learns of the closed connection when it next wakes.
  EXPECT_TRUE(platform::testing_support::eventually([&] { return log_.destroyed() >= 2; }));
  // Exactly two destroyed controllers, so closing the connection destroyed none of them twice.
  EXPECT_EQ(log_.destroyed(), 2);
  EXPECT_EQ(server_.context_count(), 0u);
  // The server keeps serving: a new connection still gets a context.
  auto again = connect();
  ASSERT_TRUE(again);
  RecordingDocument third;
  EXPECT_NE(again->create_context(third), 0u);
}

TEST_F(LoopbackTest, WhatTheServerSendsUnaskedReachesTheDocumentWhileTheClientServes) {
  ASSERT_FALSE(server_.error());
  RecordingDocument document;
  auto [connection, context] = open_context(document);
  ASSERT_TRUE(connection);
  ASSERT_TRUE(connection->activate(context, false));
  const Range not_found{kNotFound64, 0};
  // After 150 ms the server writes twice and queries the document, with no key pending.
  server_.run_later(150ms, [this, not_found] {
    Client& client = *method_.last_client();
    client.set_marked_text("hao", {3, 0}, not_found, {Underline::None});
    client.insert_text("你好", not_found);
    log_.add("query " + testing_support::describe(client.selected_range()));
  });
  const auto started = std::chrono::steady_clock::now();
  // serve_for waits the whole 600 ms, applying the writes and answering the query as they come.
  EXPECT_TRUE(connection->serve_for(600ms)) << connection->error().message();
  EXPECT_GE(std::chrono::steady_clock::now() - started, 600ms);
  EXPECT_THAT(document.marked_styles, ElementsAre(MarkedTextStyle{Underline::None}));
  EXPECT_THAT(document.writes, ElementsAre(Write{"marked", "hao", {3, 0}, not_found},
                                           Write{"insert", "你好", not_found, {}}));
  // The query was answered by the document from within serve_for.
  EXPECT_THAT(log_.take(), ElementsAre("activate nocaps", "query 3,0"));
  EXPECT_FALSE(connection->error());

  // Sent between two calls: taken by the next wait, however short, and the connection goes on.
  server_.run_later(0ms, [this, not_found] { method_.last_client()->insert_text("再", not_found); });
  // The write may land after any single zero wait, so eventually retries serve_for(0ms) until the
  // third write is in.
  EXPECT_TRUE(platform::testing_support::eventually([&, &connection = connection] {
    EXPECT_TRUE(connection->serve_for(0ms));
    return document.writes.size() == 3;
  }));
  EXPECT_EQ(document.writes.back(), (Write{"insert", "再", not_found, {}}));
  EXPECT_EQ(connection->key_down(context, *key_for_character('i')), true);
  // The key's own write comes on top of the three unasked ones.
  EXPECT_EQ(document.writes.size(), 4u);
}

TEST_F(LoopbackTest, ServingWithNothingToTakeLastsItsTime) {
  ASSERT_FALSE(server_.error());
  RecordingDocument document;
  auto [connection, context] = open_context(document);
  ASSERT_TRUE(connection);
  // A zero, a tiny and a quarter-second wait, each expected to last at least its time and to end
  // within kEventBound of it.
  for (const auto duration : {0ms, 1ms, 250ms}) {
    SCOPED_TRACE(duration.count());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(connection->serve_for(duration));
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, duration);
    EXPECT_LT(took, duration + platform::testing_support::kEventBound) << "the wait outlasted its time";
  }
  EXPECT_THAT(document.writes, IsEmpty());
}

TEST(ImkServeTest, AConnectionTheServerClosedFailsAtOnce) {
  platform::testing_support::PrivateRuntimeDir runtime;
  CallLog log;
  RecordingMethod method(log);
  auto server = std::make_unique<ServerThread>(kName, method);
  ASSERT_FALSE(server->error());
  std::error_code error;
  auto connection = Connection::connect(kName, terminal_info(), error);
  ASSERT_TRUE(connection) << error.message();
  RecordingDocument document;
  ASSERT_NE(connection->create_context(document), 0u);
  // Ending the server closes its side of the socket under the live connection.
  server.reset();

  using platform::testing_support::kRaisedTimeout;
  // serve_for(kRaisedTimeout) must return false before that timeout passes, so the closed socket
  // is noticed rather than waited out.
  EXPECT_TRUE(platform::testing_support::returns_before(
      kRaisedTimeout, [&] { EXPECT_FALSE(connection->serve_for(kRaisedTimeout)); }))
      << "the connection waited for a server that had gone";
  EXPECT_EQ(connection->error(), std::errc::connection_reset);
  // Once failed, it stays failed with its reason.
  EXPECT_FALSE(connection->serve_for(10ms));
  EXPECT_EQ(connection->error(), std::errc::connection_reset);
}

TEST(ImkConnectTest, NobodyServingIsRefused) {
  platform::testing_support::PrivateRuntimeDir runtime;
  std::error_code error;
  // With no server on the name, connecting is refused.
  EXPECT_FALSE(Connection::connect(kName, terminal_info(), error));
  EXPECT_EQ(error, std::errc::connection_refused);
  Connection::Options options;
  // Even with start_server set, an unknown server identifier gives the same refusal.
  options.start_server = true;
  options.server_bundle_identifier = "com.example.no-such-server";
  EXPECT_FALSE(Connection::connect(kName, terminal_info(), options, error));
  EXPECT_EQ(error, std::errc::connection_refused);
}

}  // namespace
}  // namespace platform::imk
