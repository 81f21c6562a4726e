// The pane's query: what it asks, and how each kind of answer is classified.
#include "celldict/update/pane_query.h"

#include <chrono>

#include "platform/testing/http_test_server.h"
#include "update_test_support.h"

namespace {

using namespace update_test;
using namespace std::chrono_literals;
using celldict::update::PaneQueryOutcome;
using celldict::update::query_update_rows;
using celldict::update::TransferLimits;
using celldict::update::UpdateRow;
using kep_httpd::TestHttpServer;
using Status = PaneQueryOutcome::Status;

// 1262304000 is 2010-01-01 00:00:00 UTC, 08:00:00 in China Standard Time.
constexpr const char* kInstalledVersion = "2010-01-01 08:00:00";

// A 5 s connect limit and a 20 s total limit keep each query against the local test server short;
// the pane query tests need nothing larger.
TransferLimits short_limits() {
  TransferLimits limits;
  limits.connect_timeout = 5s;
  limits.total_timeout = 20s;
  return limits;
}

class PaneQueryTest : public ::testing::Test {
 protected:
  fs::path dictionaries() const { return scratch_.path() / "Dictionary"; }
  // The outcome of a query answered with `rule` ("length BODY", "status 500 x", ...).
  PaneQueryOutcome ask(const std::string& rule) {
    // Each call replaces the server's rules, so one test can ask several times with different
    // answers. The rule is keyed by the path alone and still answers the query strings the pane
    // appends, such as "?id=4|id=1234".
    server_.set_rules("/dict/upt_cell_dict.php " + rule + "\n");
    // The base URL is given with an empty path, so the query adds its own path and query string to
    // it.
    return query_update_rows(dictionaries(), server_.url(""), short_limits());
  }

  TempDir scratch_;
  LogLines log_;
  TestHttpServer server_{""};
};

// The Dictionary folder is never created here, so the outcome must come from the missing folder
// alone, before any request is recorded.
TEST_F(PaneQueryTest, WithoutADictionaryFolderNothingIsAsked) {
  const PaneQueryOutcome outcome = ask("length 1234|x|u");
  EXPECT_EQ(outcome.status, Status::NoDictFound);
  EXPECT_EQ(outcome.status_key(), "NO_DARUZ_DICT_FOUND");
  EXPECT_TRUE(server_.requests().empty());
}

// Traced: the first ask, with an empty folder, sends "id=4" alone. The second has a.scel (1234),
// b.scel (4) and c.scel ("12a") installed and sends "id=4|id=1234". The uid 4 comes first and
// appears once even though b.scel has it too, and "12a" is not asked for at all.
TEST_F(PaneQueryTest, TheNoticeUidIsAlwaysAskedForFirstAndNeverTwice) {
  fs::create_directories(dictionaries());
  ask("length ");
  install(dictionaries(), "a.scel", "1234");
  install(dictionaries(), "b.scel", "4");
  install(dictionaries(), "c.scel", "12a");
  ask("length ");
  EXPECT_EQ(server_.requests(),
            (std::vector<std::string>{"GET /dict/upt_cell_dict.php?id=4\tKEP_UPDATER",
                                      "GET /dict/upt_cell_dict.php?id=4|id=1234\tKEP_UPDATER"}));
}

// Neither an empty body nor a lone newline is a failure. HTML pages, a 500 status and a cut
// transfer fail. A line whose version equals the installed one, or whose uid has no folder, gives
// no row, so the answer is still UpToDate.
TEST_F(PaneQueryTest, EachKindOfAnswerGivesItsStatus) {
  install(dictionaries(), "a.scel", "1234");
  struct Case {
    const char* rule;
    Status status;
    const char* key;
  } cases[] = {
      {"length ", Status::NoDictFound, "NO_DARUZ_DICT_FOUND"},
      {"length \\n", Status::UpToDate, "DARUZ_DICT_IS_UPTODATE"},
      {"length <HTML><BODY>portal</BODY></HTML>", Status::QueryFailed, "QUERY_UPDATE_LIST_FAILED"},
      {"length <Title>x</Title>", Status::QueryFailed, "QUERY_UPDATE_LIST_FAILED"},
      {"status 500 1234|2011-01-01 08:00:00|u", Status::QueryFailed, "QUERY_UPDATE_LIST_FAILED"},
      {"cut 5 1234|2011-01-01 08:00:00|u", Status::QueryFailed, "QUERY_UPDATE_LIST_FAILED"},
      {"length 1234|2010-01-01 08:00:00|u\\n", Status::UpToDate, "DARUZ_DICT_IS_UPTODATE"},
      {"length 999|2011-01-01 08:00:00|u\\n", Status::UpToDate, "DARUZ_DICT_IS_UPTODATE"},
  };
  // Only the status and its key differ between cases; no case may produce rows.
  for (const Case& c : cases) {
    const PaneQueryOutcome outcome = ask(c.rule);
    EXPECT_EQ(outcome.status, c.status) << c.rule << "\n" << log_.all();
    EXPECT_EQ(outcome.status_key(), c.key) << c.rule;
    EXPECT_TRUE(outcome.rows.empty()) << c.rule;
  }
  // Two of the eight answers are logged in full between these markers, and the portal page is one
  // of them.
  EXPECT_EQ(log_.count("============= DATA =============="), 2);
  EXPECT_TRUE(log_.has("<HTML><BODY>portal</BODY></HTML>"));
  EXPECT_EQ(log_.count("============== END =============="), 2);
}

// Traced: the two-field and four-field lines are rejected, and the blank line is passed over.
// 567's older version still makes a row, because any version different from the local one counts.
// 89 matches its installed version, and 999 has no folder. Rows keep the answer's order and carry
// each installed folder's path.
TEST_F(PaneQueryTest, EveryDifferentVersionIsARowAndBadLinesAreSkipped) {
  const fs::path a = install(dictionaries(), "a.scel", "1234");
  const fs::path b = install(dictionaries(), "b.scel", "567");
  const fs::path c = install(dictionaries(), "c.scel", "89");
  const PaneQueryOutcome outcome = ask(
      "length 1234|2011-01-01 08:00:00\\n"                  // two fields
      "1234|2011-01-01 08:00:00|http://x/a.scel\\n"         // newer
      "567|2011-01-01 08:00:00|http://x/b.scel|extra\\n"    // four fields
      "\\n"
      "567|2009-12-31 08:00:00|http://x/b.scel\\n"          // older, still a row
      "89|2010-01-01 08:00:00|http://x/c.scel\\n"           // the same
      "999|2011-01-01 08:00:00|http://x/none.scel\\n");     // no folder
  // Rows is the one status whose key is empty, as the next check shows.
  ASSERT_EQ(outcome.status, Status::Rows) << log_.all();
  EXPECT_EQ(outcome.status_key(), "");
  EXPECT_EQ(outcome.rows, (std::vector<UpdateRow>{{"1234", "2011-01-01 08:00:00", "http://x/a.scel", a},
                                                   {"567", "2009-12-31 08:00:00", "http://x/b.scel", b}}));
  // One log line for each rejected line (the two-field and the four-field one); the blank line is
  // not counted.
  EXPECT_EQ(log_.count("invalid."), 2) << log_.all();
  EXPECT_TRUE(log_.has("UID 89 is up to date..")) << log_.all();
}

// The staged folder's version.info decides first. An offer equal to it is UpToDate, while an offer
// equal only to the installed version is a row.
TEST_F(PaneQueryTest, AStagedUpdateCountsAsTheLocalVersion) {
  install(dictionaries(), "a.scel", "1234");
  write_file(dictionaries() / "__new__a.scel" / "version.info", "1293840000");  // 2011-01-01 08:00:00
  EXPECT_EQ(ask("length 1234|2011-01-01 08:00:00|http://x/a.scel\\n").status, Status::UpToDate);
  // Here the staged version (2011) differs from the offer (2010), so a row is expected even though
  // the installed folder already has 2010.
  EXPECT_EQ(ask(std::string("length 1234|") + kInstalledVersion + "|http://x/a.scel\\n").status, Status::Rows);
  // An empty staged version does not count; the installed one answers.
  write_file(dictionaries() / "__new__a.scel" / "version.info", "");
  // With the staged file empty, the installed 2010 version matches the same 2010 offer, so the
  // answer becomes UpToDate again.
  EXPECT_EQ(ask(std::string("length 1234|") + kInstalledVersion + "|http://x/a.scel\\n").status,
            Status::UpToDate);
}

// Without version.info the folder's local version cannot be read. The folder is left out of the
// rows and its problem is logged, not treated as a query failure.
TEST_F(PaneQueryTest, AFolderWithoutAVersionIsSkipped) {
  const fs::path a = install(dictionaries(), "a.scel", "1234");
  fs::remove(a / "version.info");
  EXPECT_EQ(ask("length 1234|2011-01-01 08:00:00|http://x/a.scel\\n").status, Status::UpToDate);
  EXPECT_TRUE(log_.has("Version file at '")) << log_.all();
}

}  // namespace
