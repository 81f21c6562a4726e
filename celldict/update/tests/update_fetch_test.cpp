/*
 * Tests the query to the update service and the cell-dictionary download against TestHttpServer, a
 * local server set up with one line per path naming a reply kind such as length, chunked, slow,
 * redirect, status or never; @name serves the file of that name from the server's folder. The
 * query tests check the address built from the base and an unencoded query, the agent sent, and
 * that a failed status gives no reply. The download tests check the length and magic checks, the
 * size limit for fixed-length and chunked bodies, the private temporary file and its removal, the
 * idle, total and abort limits, and that only http and https are fetched. DownloadFileTest then
 * takes downloadFile from an update entry through the version comparison to a staged import.
 */
#include "celldict/update/update_fetch.h"

#include <chrono>
#include <optional>

#include "celldict/update/cell_dict_update.h"
#include "platform/testing/http_test_server.h"
#include "update_test_support.h"

namespace {

using namespace update_test;
using namespace std::chrono_literals;
using celldict::update::download_cell_dict;
using celldict::update::fetch_update_reply;
using celldict::update::TransferLimits;
using kep_httpd::TestHttpServer;

// The smallest body that passes the check: a size word and the magic.
const std::string kMagicOnly("\x08\0\0\0\x44\x43\x53\x01", 8);

// Short time-outs keep a failing test from waiting out the defaults, and the 4096-byte limit is
// small enough that the oversized bodies below exceed it.
TransferLimits short_limits() {
  TransferLimits limits;
  limits.connect_timeout = 5s;
  limits.total_timeout = 20s;
  limits.max_body_bytes = 4096;
  return limits;
}

// What a download put in its file; nullopt when it failed.
std::optional<std::string> downloaded(const std::string& url, const TransferLimits& limits) {
  // The file is read while the returned DownloadedFile is still alive; a later test shows the file
  // goes away once that object is gone.
  const auto file = download_cell_dict(url, "a.scel", limits);
  if (!file) return std::nullopt;
  return read_file(file->path());
}

// The system's temporary folder of a test, which downloads go into.
class PrivateTemporaries {
 public:
  const fs::path& path() const { return folder_.path(); }

 private:
  TempDir folder_;
  // Declared after folder_, so the folder exists before TMPDIR is pointed at it; while the object
  // lives, downloads land inside it, and tests check that it is empty afterwards.
  engine_test::ScopedEnv tmpdir_{"TMPDIR", folder_.path().string()};
};

TEST(UpdateFetch, TheQueryGoesUnencodedWithTheUpdatersAgent) {
  // Trailing slashes of the base are dropped, and the query follows a question mark as it is, its
  // | characters included.
  EXPECT_EQ(celldict::update::update_query_address("http://h:1/", "id=4|id=1"),
            "http://h:1/dict/upt_cell_dict.php?id=4|id=1");
  // The reply line ends in a backslash and an n, which the server sends as a newline, as the
  // expected reply shows.
  TestHttpServer server("/dict/upt_cell_dict.php length 1234|2010-01-01 08:00:00|u\\n");
  auto reply = fetch_update_reply(server.url(""), "id=4|id=1234|id=567", short_limits());
  EXPECT_EQ(reply, "1234|2010-01-01 08:00:00|u\n");
  // Each recorded request is the method and path, a tab, then the user agent; the query arrives
  // unencoded.
  EXPECT_EQ(server.requests(),
            (std::vector<std::string>{"GET /dict/upt_cell_dict.php?id=4|id=1234|id=567\tKEP_UPDATER"}));
}

TEST(UpdateFetch, AFailedQueryIsNoReply) {
  LogLines log;
  // A 500 status is no reply: fetch_update_reply returns nullopt and logs the failed query.
  TestHttpServer server("/dict/upt_cell_dict.php status 500 oops");
  EXPECT_FALSE(fetch_update_reply(server.url(""), "id=1", short_limits()));
  EXPECT_TRUE(log.has("Query '")) << log.all();
}

TEST(UpdateFetch, DownloadsAreCheckedForLengthAndMagic) {
  // /seven.scel serves 7 literal bytes, one short of the 8 required; /wrong.scel serves 16 bytes
  // without the magic; /big.scel is 8 + 5000 bytes, over the 4096 limit, served both with a length
  // and chunked; /missing.scel answers 404.
  TestHttpServer server(
      "/good.scel length @good\n"
      "/eight.scel length @eight\n"
      "/seven.scel length 1234567\n"
      "/wrong.scel length 0123456789abcdef\n"
      "/big.scel length @big\n"
      "/chunked-big.scel chunked @big\n"
      "/missing.scel status 404 gone\n");
  const std::string good = cell_dict_bytes(cell_dict("1", 1));
  write_file(server.folder() / "good", good);
  write_file(server.folder() / "eight", kMagicOnly);
  write_file(server.folder() / "big", kMagicOnly + std::string(5000, 'x'));
  LogLines log;
  TransferLimits limits = short_limits();
  // Raised by the good file's own size so that it fits whatever its length; the limit goes back to
  // 4096 for the rest of the test.
  limits.max_body_bytes = 4096 + good.size();
  EXPECT_EQ(downloaded(server.url("/good.scel"), limits), good);
  limits.max_body_bytes = 4096;
  // Exactly eight bytes are accepted, since the length check wants more than 7 bytes and the magic
  // check reads bytes 4 to 7.
  EXPECT_EQ(downloaded(server.url("/eight.scel"), limits), kMagicOnly);
  struct Refused {
    const char* path;
    const char* log;
  } refused[] = {
      {"/seven.scel", "failed!"},     {"/wrong.scel", "Invalid downloaded file from"},
      {"/big.scel", "failed!"},       {"/chunked-big.scel", "failed!"},
      {"/missing.scel", "failed!"},
  };
  // Each refusal gets its own LogLines, so the expected text must come from that one download,
  // along with its URL in single quotes.
  for (const Refused& r : refused) {
    LogLines one;
    EXPECT_FALSE(download_cell_dict(server.url(r.path), "a.scel", limits)) << r.path;
    EXPECT_TRUE(one.has(std::string("'") + server.url(r.path) + "'")) << one.all();
    EXPECT_TRUE(one.has(r.log)) << r.path << "\n" << one.all();
  }
}

TEST(UpdateFetch, ADownloadGoesToAPrivateFileAndTheSizeLimitStillHolds) {
  TestHttpServer server("/large.scel length @large\n/large-chunked.scel chunked @large\n");
  // Several megabytes arrive in many pieces, each written out as it comes.
  const std::string large = kMagicOnly + std::string(3 << 20, 'w');
  // The body is the magic followed by 3 << 20 filler bytes, under the 4 << 20 limit set below.
  write_file(server.folder() / "large", large);
  PrivateTemporaries temporaries;
  LogLines log;
  for (const char* path : {"/large.scel", "/large-chunked.scel"}) {
    TransferLimits limits = short_limits();
    limits.max_body_bytes = 4u << 20;
    {
      const auto file = download_cell_dict(server.url(path), "words.scel", limits);
      ASSERT_TRUE(file) << path << "\n" << log.all();
      EXPECT_EQ(file->path().filename(), "words.scel");
      // The file sits in a folder of its own directly under TMPDIR; the folder is open to its
      // owner only, and the file is readable and writable by its owner alone.
      EXPECT_EQ(file->path().parent_path().parent_path(), temporaries.path());
      EXPECT_EQ(fs::status(file->path().parent_path()).permissions(), fs::perms::owner_all);
      EXPECT_EQ(fs::status(file->path()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_EQ(fs::file_size(file->path()), large.size()) << path;
      EXPECT_TRUE(read_file(file->path()) == large) << path;
    }
    // Gone with its folder once the import is done with it.
    EXPECT_TRUE(fs::is_empty(temporaries.path())) << path;
    // One byte over the limit is refused, and nothing of it stays.
    limits.max_body_bytes = large.size() - 1;
    LogLines refused;
    EXPECT_FALSE(download_cell_dict(server.url(path), "words.scel", limits)) << path;
    // The too-large refusal holds for both the fixed-length and the chunked reply, and the partial
    // file leaves nothing in the temporary folder.
    EXPECT_TRUE(refused.has("too large")) << refused.all();
    EXPECT_TRUE(fs::is_empty(temporaries.path())) << path;
  }
}

TEST(UpdateFetch, AServerThatStallsFailsTheDownloadAtTheIdleLimit) {
  // The headers and the length, then nothing for ten minutes; the total time-out is two.
  TestHttpServer server("/stalls.scel slow 600000 @good\n");
  write_file(server.folder() / "good", cell_dict_bytes(cell_dict("1", 1)));
  PrivateTemporaries temporaries;
  LogLines log;
  TransferLimits limits = short_limits();
  // With the total time-out at 120 s and the idle limit at 1 s, only the idle limit can end the
  // transfer during the server's 600000 ms pause; the 60 s bound below tells the two apart.
  limits.total_timeout = 120s;
  limits.idle_timeout = 1s;
  limits.max_body_bytes = 1 << 20;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(download_cell_dict(server.url("/stalls.scel"), "a.scel", limits));
  const auto elapsed = std::chrono::steady_clock::now() - started;
  // At least the idle limit, and well under the total time-out.
  EXPECT_GE(elapsed, 1s);
  EXPECT_LT(elapsed, 60s);
  EXPECT_TRUE(log.has("Download file from '")) << log.all();
  // The failure text gives the idle limit in whole seconds.
  EXPECT_TRUE(log.has("nothing arrived for 1 s")) << log.all();
  EXPECT_TRUE(fs::is_empty(temporaries.path()));
}

TEST(UpdateFetch, OnlyHttpAndHttpsAreFetched) {
  TempDir folder;
  write_file(folder / "local.scel", kMagicOnly);
  // The server answers with a redirect to a file: address, which the download must not follow.
  TestHttpServer server("/redirected.scel redirect file://" + (folder / "local.scel").string() + "\n");
  // A file: address, an ftp: address, an http redirect to file:, and a relative path each fail at
  // the download step, and each failure is logged.
  for (const std::string& url : {"file://" + (folder / "local.scel").string(),
                                 std::string("ftp://127.0.0.1/x.scel"), server.url("/redirected.scel"),
                                 std::string("/relative.scel")}) {
    LogLines log;
    EXPECT_FALSE(download_cell_dict(url, "a.scel", short_limits())) << url;
    EXPECT_TRUE(log.has("Download file from '")) << log.all();
  }
}

TEST(UpdateFetch, AServerThatNeverAnswersTimesOut) {
  LogLines log;
  // With never, the server does not answer, so only the 1 s total time-out can end the transfer.
  TestHttpServer server("/never.scel never");
  TransferLimits limits = short_limits();
  limits.total_timeout = 1s;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(download_cell_dict(server.url("/never.scel"), "a.scel", limits));
  // Not the speed of the machine: only that the time-out, not the server, ended the transfer.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
}

TEST(UpdateFetch, TheAbortFlagEndsATransfer) {
  LogLines log;
  TestHttpServer server("/never.scel never");
  // The flag is already set when the transfer starts, so the transfer ends although the server
  // never answers and the total time-out is 60 s; the 30 s bound shows that the time-out did not
  // end it.
  std::atomic<bool> abort{true};
  TransferLimits limits = short_limits();
  limits.total_timeout = 60s;
  limits.abort = &abort;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(download_cell_dict(server.url("/never.scel"), "a.scel", limits));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

// Fixture for downloadFile, which takes an update entry (uid, version time, URL), the scan of the
// installed dictionaries, the Dictionary folder and the limits.
class DownloadFileTest : public ::testing::Test {
 protected:
  fs::path dictionaries() const { return scratch_.path() / "Dictionary"; }
  // getScanID runs afresh on each call, so a scan() made after install sees the installed uid and
  // version.
  celldict::update::ScanResult scan() { return *celldict::update::getScanID(dictionaries()); }
  TempDir scratch_;
  LogLines log_;
};

TEST_F(DownloadFileTest, AnEqualVersionDownloadsNothing) {
  // The installed version.info is the version the entry's time stands for in this test, so
  // downloadFile reports UpToDate without sending any request.
  install(dictionaries(), "a.scel", "1234", "1262304000");
  TestHttpServer server("/a.scel length @a");
  write_file(server.folder() / "a", cell_dict_bytes(cell_dict("1234", 1262304000)));
  using Status = celldict::update::DownloadOutcome::Status;
  const auto outcome = celldict::update::downloadFile(
      {"1234", "2010-01-01 08:00:00", server.url("/a.scel")}, scan(), dictionaries(), short_limits());
  EXPECT_EQ(outcome.status, Status::UpToDate);
  EXPECT_TRUE(log_.has("No need to update :[2010-01-01 08:00:00,2010-01-01 08:00:00]")) << log_.all();
  EXPECT_TRUE(server.requests().empty());

  // One second older on the service still counts as new.
  TransferLimits limits = short_limits();
  // A whole cell_dict file is longer than short_limits' 4096 bytes; the truncated download in the
  // staged-import tests is already longer than that.
  limits.max_body_bytes = 1 << 20;
  const auto older = celldict::update::downloadFile(
      {"1234", "2010-01-01 07:59:59", server.url("/a.scel")}, scan(), dictionaries(), limits);
  EXPECT_EQ(older.status, Status::Imported) << log_.all();
  // One request goes to the entry's URL with the updater's agent, and the import stages
  // __new__a.scel and reports the file's two samples.
  EXPECT_EQ(server.requests(), (std::vector<std::string>{"GET /a.scel\tKEP_UPDATER"}));
  EXPECT_TRUE(fs::exists(dictionaries() / "__new__a.scel" / "dict.info"));
  EXPECT_EQ(older.samples, (std::vector<std::string>{"中国", "你好"}));
}

TEST_F(DownloadFileTest, UnknownUidsAndFailedDownloadsChangeNothing) {
  install(dictionaries(), "a.scel", "1234");
  TestHttpServer server("/bad.scel length not a cell dictionary at all\n");
  using Status = celldict::update::DownloadOutcome::Status;
  // Uid 99 matches no installed dictionary, so the entry is skipped before any request. Uid 1234
  // does match, but its body, though longer than 7 bytes, lacks the magic, which gives
  // DownloadFailed.
  EXPECT_EQ(celldict::update::downloadFile({"99", "x", server.url("/bad.scel")}, scan(), dictionaries(),
                                           short_limits())
                .status,
            Status::Skipped);
  EXPECT_TRUE(log_.has("uidInfo dictionary has no entry for '99'.")) << log_.all();
  EXPECT_EQ(celldict::update::downloadFile({"1234", "x", server.url("/bad.scel")}, scan(),
                                           dictionaries(), short_limits())
                .status,
            Status::DownloadFailed);
  EXPECT_EQ(names_in(dictionaries()), (std::vector<std::string>{"a.scel"}));
}

TEST_F(DownloadFileTest, AnEightByteBodyWithTheMagicFailsToLoadAndStagesNothing) {
  install(dictionaries(), "a.scel", "1234");
  TestHttpServer server("/eight.scel length @eight");
  write_file(server.folder() / "eight", kMagicOnly);
  using Status = celldict::update::DownloadOutcome::Status;
  // Eight bytes pass download_cell_dict's checks, and the download is logged as done, but the
  // loader rejects them; downloadFile therefore reports ImportFailed and nothing is staged.
  EXPECT_EQ(celldict::update::downloadFile({"1234", "x", server.url("/eight.scel")}, scan(),
                                           dictionaries(), short_limits())
                .status,
            Status::ImportFailed);
  EXPECT_TRUE(log_.has("Download successed.")) << log_.all();
  EXPECT_TRUE(log_.has("Load scel database from '")) << log_.all();
  EXPECT_EQ(names_in(dictionaries()), (std::vector<std::string>{"a.scel"}));
}

}  // namespace
