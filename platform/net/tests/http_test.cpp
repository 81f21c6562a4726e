/*
 * Exercises fetch() against a local TestHttpServer whose reply for each path is set by a rule
 * line: the path, a kind of reply, then its arguments, where an argument starting with @ names a
 * file in the server's folder. Each test builds FetchOptions from quick_options(), calls fetch(),
 * and checks the FetchResult's error, status, body and message. Some tests also read the server's
 * request log, whose entries hold the method, the path with its query, a tab, and then the user
 * agent or a dash. Timing tests measure fetch() with time_of and compare the result against
 * kGenerous.
 */
#include "platform/net/http.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/http_test_server.h"

namespace platform::net {
namespace {

using namespace std::chrono_literals;
using kep_httpd::TestHttpServer;

// Bounds that only a hung transfer passes; every test waits for its end condition.
constexpr auto kGenerous = 20s;

// The 30 s total exceeds kGenerous (20 s), so a test that could only end by this total timeout
// fails its EXPECT_LT bound. Tests that check a timer therefore set their own total_timeout or
// idle_timeout.
FetchOptions quick_options() {
  FetchOptions options;
  options.connect_timeout = 10s;
  options.total_timeout = 30s;
  return options;
}

// Takes any callable, since an auto parameter makes this a function template. It runs the callable
// once and returns how long it took on the steady clock, which wall-clock changes cannot skew.
std::chrono::steady_clock::duration time_of(auto&& action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::steady_clock::now() - start;
}

// The scheme is matched without regard to case and must sit at the very start, followed by "://".
// This is why "http:/host", a leading space, "httpx", a bare "http" and the empty string are all
// refused.
TEST(HttpAddressTest, OnlyHttpAndHttpsAddressesAreAllowed) {
  const std::pair<const char*, bool> cases[] = {
      {"http://127.0.0.1/x", true}, {"https://example.invalid/", true},
      {"HTTP://host/", true},       {"HttpS://host/", true},
      {"file:///etc/passwd", false}, {"ftp://127.0.0.1/x", false},
      {"http:/host", false},        {" http://host/", false},
      {"httpx://host/", false},     {"", false},
      {"gopher://host/", false},    {"http", false},
  };
  for (const auto& [address, allowed] : cases) {
    EXPECT_EQ(is_allowed_address(address), allowed) << address;
  }
}

// The ftp address points at port 1, so if the scheme check ran only after connecting, the result
// would be ConnectFailed. Getting BadAddress with an empty body and a non-empty message shows the
// check runs first.
TEST(HttpFetchTest, OtherSchemesAreRefusedBeforeAnythingIsFetched) {
  for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1:1/x", "FILE:///etc/hosts"}) {
    FetchResult result = fetch(address, quick_options());
    EXPECT_EQ(result.error, FetchError::BadAddress) << address;
    EXPECT_TRUE(result.body.empty()) << address;
    EXPECT_FALSE(result.message.empty()) << address;
  }
}

// The "\\n" in the C++ source puts a backslash and an n into the rule text. The server turns that
// into a newline, which matches "hello\nworld". "/empty length" has no text, so it gives a sized
// body of zero bytes that must still succeed with an empty message.
TEST(HttpFetchTest, BodiesArriveWithAndWithoutALength) {
  TestHttpServer server(
      "/sized length hello\\nworld\n"
      "/chunked chunked some chunked text\n"
      "/empty length\n");
  const std::pair<const char*, const char*> cases[] = {
      {"/sized", "hello\nworld"}, {"/chunked", "some chunked text"}, {"/empty", ""}};
  for (const auto& [path, body] : cases) {
    FetchResult result = fetch(server.url(path), quick_options());
    EXPECT_TRUE(result.ok()) << path << ": " << result.message;
    EXPECT_EQ(result.http_status, 200) << path;
    EXPECT_EQ(result.body, body) << path;
    EXPECT_TRUE(result.message.empty()) << path;
  }
}

TEST(HttpFetchTest, BinaryBodiesArriveWhole) {
  TestHttpServer server("/file.scel length @file.scel\n/chunked chunked @file.scel\n");
  std::string content;
  // 200000 bytes cycle through every byte value, because 7 is odd and so i*7 mod 256 reaches all
  // 256 residues. Zero bytes and line-end bytes are included, so any handling that stops at a zero
  // byte or rewrites line ends shows up as a mismatch.
  for (int i = 0; i < 200000; ++i) content += static_cast<char>((i * 7) % 256);
  // The rules name file.scel before it exists, so the server reads the file when the request
  // arrives, not when it is constructed.
  std::ofstream(server.folder() / "file.scel", std::ios::binary) << content;
  for (const char* path : {"/file.scel", "/chunked"}) {
    FetchResult result = fetch(server.url(path), quick_options());
    ASSERT_TRUE(result.ok()) << path << ": " << result.message;
    EXPECT_EQ(result.body, content) << path;
  }
}

TEST(HttpFetchTest, TheSizeLimitRefusesAnnouncedAndArrivingBodies) {
  // The announced one comes a piece a minute: only a refusal by its announced length ends it
  // within the bound.
  TestHttpServer server(
      "/announced slow 60000 0123456789\n"
      "/chunked chunked 0123456789\n"
      "/exact length 01234\n");
  FetchOptions options = quick_options();
  // The limit is inclusive: "/exact" has exactly 5 bytes and must pass. "/announced" announces 10
  // and must be refused from its header. "/chunked" announces nothing, so its refusal can only
  // come as the bytes arrive.
  options.max_body_bytes = 5;
  for (const char* path : {"/announced", "/chunked"}) {
    FetchResult result;
    EXPECT_LT(time_of([&] { result = fetch(server.url(path), options); }), kGenerous) << path;
    EXPECT_EQ(result.error, FetchError::TooLarge) << path << ": " << result.message;
    EXPECT_TRUE(result.body.empty()) << path;
  }
  FetchResult exact = fetch(server.url("/exact"), options);
  EXPECT_TRUE(exact.ok()) << exact.message;
  EXPECT_EQ(exact.body, "01234");
}

TEST(HttpFetchTest, ChunkedBodiesAreCutOffAsTheyPassTheLimit) {
  TestHttpServer server("/big chunked @big\n");
  // The body is 4 << 20 = 4194304 bytes against a limit of 100000. Progress never reporting more
  // than the limit shows the transfer stopped as the body passed the limit, rather than after all
  // of it arrived.
  std::ofstream(server.folder() / "big", std::ios::binary) << std::string(4 << 20, 'x');
  FetchOptions options = quick_options();
  options.max_body_bytes = 100000;
  std::uint64_t most_received = 0;
  options.progress = [&](std::uint64_t received, std::optional<std::uint64_t>) {
    // The maximum is kept because progress may be reported many times, and only the largest count
    // matters here.
    most_received = std::max(most_received, received);
    return true;
  };
  FetchResult result = fetch(server.url("/big"), options);
  EXPECT_EQ(result.error, FetchError::TooLarge) << result.message;
  EXPECT_LE(most_received, options.max_body_bytes);
}

TEST(HttpFetchTest, RedirectsAreFollowedWithinTheLimitAndOnlyToTheWeb) {
  TestHttpServer server("/data length the data\n");
  // The server is created first so that url() knows its port. Then the rules are replaced with
  // ones that contain the absolute address of /data.
  server.set_rules("/data length the data\n/go redirect " + server.url("/data") +
                   "\n/twice redirect /go\n/loop redirect /loop\n"
                   "/to-file redirect file:///etc/passwd\n"
                   "/to-ftp redirect ftp://127.0.0.1:1/data\n");
  struct Case {
    const char* path;
    FetchError error;
    const char* body;
  };
  // "/go" is one absolute hop and "/twice" is two hops (/twice to /go to /data), which is exactly
  // max_redirects. "/loop" runs out of hops and ends as HttpStatus, while the file and ftp targets
  // are refused as BadAddress.
  const Case cases[] = {
      {"/go", FetchError::None, "the data"},
      {"/twice", FetchError::None, "the data"},
      {"/loop", FetchError::HttpStatus, ""},
      {"/to-file", FetchError::BadAddress, ""},
      {"/to-ftp", FetchError::BadAddress, ""},
  };
  FetchOptions options = quick_options();
  options.max_redirects = 2;
  for (const Case& c : cases) {
    FetchResult result = fetch(server.url(c.path), options);
    EXPECT_EQ(result.error, c.error) << c.path << ": " << result.message;
    EXPECT_EQ(result.body, c.body) << c.path;
  }
  // The loop was asked once and followed twice, no more.
  const auto requests = server.requests();
  // 3 is the first request plus the 2 redirects max_redirects allows. The "-" is there because no
  // user agent was set.
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "GET /loop\t-"), 3);
}

TEST(HttpFetchTest, NoRedirectIsFollowedWhenNoneIsAllowed) {
  TestHttpServer server("/data length the data\n/go redirect /data\n");
  FetchOptions options = quick_options();
  // With zero allowed, the redirect reply itself is returned as an HttpStatus error. The log then
  // holds only the request for /go.
  options.max_redirects = 0;
  FetchResult result = fetch(server.url("/go"), options);
  EXPECT_EQ(result.error, FetchError::HttpStatus) << result.message;
  EXPECT_EQ(server.requests(), std::vector<std::string>{"GET /go\t-"});
}

TEST(HttpFetchTest, AServerThatNeverAnswersTimesOut) {
  TestHttpServer server("/never never\n");
  FetchOptions options = quick_options();
  // elapsed must be at least 1 s, which shows the timer ended the fetch rather than an early
  // failure.
  options.total_timeout = 1s;
  FetchResult result;
  const auto elapsed = time_of([&] { result = fetch(server.url("/never"), options); });
  EXPECT_EQ(result.error, FetchError::TimedOut) << result.message;
  EXPECT_GE(elapsed, 1s);
  EXPECT_LT(elapsed, kGenerous);
}

TEST(HttpFetchTest, AStalledTransferEndsAtTheIdleLimitLongBeforeItsTotalTimeOut) {
  // One piece, then nothing for a minute; and a server that never answers at all.
  TestHttpServer server("/stalls slow 60000 @body\n/never never\n");
  std::ofstream(server.folder() / "body", std::ios::binary) << std::string(4096, 's');
  for (const char* path : {"/stalls", "/never"}) {
    FetchOptions options = quick_options();
    // The 120 s total leaves only the 1 s idle limit to end either transfer. The "nothing arrived"
    // text tells an idle end apart from a total timeout. "/never" shows the idle limit also
    // applies before any reply at all.
    options.total_timeout = 120s;
    options.idle_timeout = 1s;
    FetchResult result;
    const auto elapsed = time_of([&] { result = fetch(server.url(path), options); });
    EXPECT_EQ(result.error, FetchError::TimedOut) << path << ": " << result.message;
    EXPECT_NE(result.message.find("nothing arrived"), std::string::npos) << result.message;
    EXPECT_GE(elapsed, 1s) << path;
    EXPECT_LT(elapsed, kGenerous) << path;
  }
}

TEST(HttpFetchTest, TheIdleLimitBoundsEachPauseNotTheWholeTransfer) {
  // Eight pieces half a second apart: longer in all than the idle limit, each gap shorter.
  TestHttpServer server("/steady slow 500 @body\n");
  const std::string body(8 * 1024, 'p');
  std::ofstream(server.folder() / "body", std::ios::binary) << body;
  FetchOptions options = quick_options();
  // 3 s is six times the 0.5 s gap between pieces, which leaves a margin for a loaded machine. The
  // whole transfer of eight pieces still lasts longer than 3 s.
  options.idle_timeout = 3s;
  FetchResult result = fetch(server.url("/steady"), options);
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(result.body, body);
}

TEST(HttpFetchTest, ASinkTakesTheBodyPieceByPieceAndCanRefuseIt) {
  TestHttpServer server("/chunked chunked @body\n");
  std::string body;
  // The body repeats a to z, so a piece handed over out of order or twice would show up in the
  // comparison.
  for (int i = 0; i < 300000; ++i) body += static_cast<char>('a' + i % 26);
  std::ofstream(server.folder() / "body", std::ios::binary) << body;

  std::string taken;
  FetchOptions options = quick_options();
  options.sink = [&](std::string_view piece) {
    taken.append(piece);
    return std::error_code();
  };
  FetchResult result = fetch(server.url("/chunked"), options);
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(taken, body);
  // With a sink set, result.body stays empty. body_bytes still counts every byte that was handed
  // to the sink.
  EXPECT_TRUE(result.body.empty());
  EXPECT_EQ(result.body_bytes, body.size());

  options.sink = [](std::string_view) { return std::make_error_code(std::errc::no_space_on_device); };
  result = fetch(server.url("/chunked"), options);
  EXPECT_EQ(result.error, FetchError::SinkFailed);
  // The sink's error_code is carried into the message through its own message() text.
  EXPECT_NE(result.message.find(std::make_error_code(std::errc::no_space_on_device).message()),
            std::string::npos)
      << result.message;
}

TEST(HttpFetchTest, StatusesOtherThanSuccessAndCutBodiesFail) {
  TestHttpServer server(
      "/missing status 404 not here\n"
      "/broken status 500 oops\n"
      "/created status 201 made\n"
      "/cut cut 10 0123456789abcdefghij\n");
  struct Case {
    const char* path;
    FetchError error;
    long status;
    const char* body;
  };
  // "/no-rule" has no rule, and the server answers it with 404. A 201 still counts as success with
  // its body. The cut transfer keeps its 200 status but fails as TransferFailed, and a failed
  // fetch gives an empty body.
  const Case cases[] = {
      {"/missing", FetchError::HttpStatus, 404, ""},
      {"/broken", FetchError::HttpStatus, 500, ""},
      {"/no-rule", FetchError::HttpStatus, 404, ""},
      {"/created", FetchError::None, 201, "made"},
      {"/cut", FetchError::TransferFailed, 200, ""},
  };
  for (const Case& c : cases) {
    FetchResult result = fetch(server.url(c.path), quick_options());
    EXPECT_EQ(result.error, c.error) << c.path << ": " << result.message;
    EXPECT_EQ(result.http_status, c.status) << c.path;
    EXPECT_EQ(result.body, c.body) << c.path;
    // The message is empty exactly when there is no error.
    EXPECT_EQ(result.message.empty(), c.error == FetchError::None) << c.path;
  }
}

TEST(HttpFetchTest, ARefusedConnectionFails) {
  std::string address;
  {
    // The server is destroyed at the end of this scope, so its port stops listening while the
    // address still points there.
    TestHttpServer server("/x length x\n");
    address = server.url("/x");
  }
  FetchResult result = fetch(address, quick_options());
  EXPECT_EQ(result.error, FetchError::ConnectFailed) << result.message;
}

TEST(HttpFetchTest, ProgressReportsTheReceivedBytesAndTheAnnouncedSize) {
  TestHttpServer server("/sized length @body\n/chunked chunked @body\n");
  const std::string body(300000, 'b');
  std::ofstream(server.folder() / "body", std::ios::binary) << body;
  for (bool sized : {true, false}) {
    std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> reports;
    FetchOptions options = quick_options();
    options.progress = [&](std::uint64_t received, std::optional<std::uint64_t> total) {
      reports.emplace_back(received, total);
      return true;
    };
    FetchResult result = fetch(server.url(sized ? "/sized" : "/chunked"), options);
    ASSERT_TRUE(result.ok()) << result.message;
    ASSERT_FALSE(reports.empty());
    // Reports must end at the full size, never go backwards, and never repeat the previous report.
    // The announced total is the length for the sized reply and nullopt for the chunked one.
    EXPECT_EQ(reports.back().first, body.size()) << sized;
    for (std::size_t i = 1; i < reports.size(); ++i) {
      EXPECT_GE(reports[i].first, reports[i - 1].first) << sized;
      EXPECT_NE(reports[i], reports[i - 1]) << "a report that says nothing new";
    }
    const std::optional<std::uint64_t> total =
        sized ? std::optional<std::uint64_t>(body.size()) : std::nullopt;
    EXPECT_EQ(reports.back().second, total) << sized;
  }
}

TEST(HttpFetchTest, TheAbortFlagAndTheProgressCallbackStopASlowTransfer) {
  // 100 pieces, one every 200 ms: the whole body takes 20 s, more than the bound.
  TestHttpServer server("/slow slow 200 @body\n");
  const std::string body(100 * 1024, 's');
  std::ofstream(server.folder() / "body", std::ios::binary) << body;
  for (bool by_flag : {true, false}) {
    std::atomic<bool> abort{false};
    std::uint64_t last_received = 0;
    FetchOptions options = quick_options();
    options.abort = &abort;
    // The first report, with 0 bytes, is let through, so the stop comes only after some bytes have
    // arrived. With by_flag, the callback sets the abort flag and returns true, so fetch must
    // notice the flag by itself. Without it, the callback returns false.
    options.progress = [&](std::uint64_t received, std::optional<std::uint64_t>) {
      last_received = received;
      if (received == 0) return true;
      if (by_flag) abort = true;
      return by_flag;
    };
    FetchResult result;
    const auto elapsed = time_of([&] { result = fetch(server.url("/slow"), options); });
    EXPECT_EQ(result.error, FetchError::Aborted) << by_flag << ": " << result.message;
    // An aborted fetch keeps no partial body. last_received being between 0 and the full size
    // shows the fetch stopped partway.
    EXPECT_TRUE(result.body.empty());
    EXPECT_GT(last_received, 0u);
    EXPECT_LT(last_received, body.size());
    EXPECT_LT(elapsed, kGenerous);
  }
}

TEST(HttpFetchTest, TheUserAgentAndTheQueryReachTheServerAsSent) {
  TestHttpServer server("/dict/upt_cell_dict.php length 4|2010-01-01 08:00:00|http://x/\n");
  FetchOptions options = quick_options();
  options.user_agent = "KEP_UPDATER";
  FetchResult with_agent =
      fetch(server.url("/dict/upt_cell_dict.php?id=4|id=1234|id=567"), options);
  EXPECT_TRUE(with_agent.ok()) << with_agent.message;
  EXPECT_EQ(with_agent.body, "4|2010-01-01 08:00:00|http://x/");
  FetchResult without_agent = fetch(server.url("/dict/upt_cell_dict.php?a=%7C&b=c"), quick_options());
  EXPECT_TRUE(without_agent.ok()) << without_agent.message;
  // Queries containing '|' and "%7C" reach the server exactly as given, without being re-encoded.
  // A fetch without a user agent is logged with "-".
  EXPECT_EQ(server.requests(),
            (std::vector<std::string>{"GET /dict/upt_cell_dict.php?id=4|id=1234|id=567\tKEP_UPDATER",
                                      "GET /dict/upt_cell_dict.php?a=%7C&b=c\t-"}));
}

TEST(HttpFetchTest, RepliesFollowTheRulesAsTheyAreChanged) {
  TestHttpServer server("/reply length first\n");
  EXPECT_EQ(fetch(server.url("/reply"), quick_options()).body, "first");
  // set_rules on a running server changes the reply for every later request.
  server.set_rules("/reply length second\n");
  EXPECT_EQ(fetch(server.url("/reply"), quick_options()).body, "second");
  server.set_rules("/reply status 503 gone\n");
  EXPECT_EQ(fetch(server.url("/reply"), quick_options()).http_status, 503);
}

TEST(HttpFetchTest, FetchesRunSideBySideOnSeveralThreads) {
  TestHttpServer server("/a length alpha\n/b chunked beta\n/never never\n");
  // The vector is sized before the threads start, so each thread writes only its own element and
  // nothing reallocates.
  std::vector<FetchResult> results(3);
  std::vector<std::thread> threads;
  const char* paths[] = {"/a", "/b", "/never"};
  for (int i = 0; i < 3; ++i) {
    threads.emplace_back([&, i] {
      FetchOptions options = quick_options();
      // The 2 s total lets "/never" time out while the other two fetches succeed. This shows a
      // stalled fetch does not hold up the others.
      options.total_timeout = 2s;
      results[i] = fetch(server.url(paths[i]), options);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(results[0].body, "alpha");
  EXPECT_EQ(results[1].body, "beta");
  EXPECT_EQ(results[2].error, FetchError::TimedOut);
}

TEST(HttpErrorTextTest, EveryErrorHasItsOwnText) {
  const FetchError errors[] = {FetchError::None,       FetchError::BadAddress,
                               FetchError::ConnectFailed, FetchError::TimedOut,
                               FetchError::TooLarge,   FetchError::HttpStatus,
                               FetchError::Aborted,    FetchError::SinkFailed,
                               FetchError::TransferFailed};
  std::set<std::string> texts;
  for (FetchError error : errors) texts.insert(error_text(error));
  // The set drops duplicates, so its size equals the number of errors only when all nine texts
  // differ.
  EXPECT_EQ(texts.size(), std::size(errors));
}

}  // namespace
}  // namespace platform::net
