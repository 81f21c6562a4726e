// One row of the pane's update sheet: the download told as bar commands, the checks of what
// arrived, the rebuild into the staging folder, and a stop at any stage leaving nothing.
#include "celldict/update/row_download.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "celldict/tests/recording_reporter.h"
#include "platform/testing/http_test_server.h"
#include "update_test_support.h"

namespace {

using namespace update_test;
using namespace std::chrono_literals;
using celldict::kProgressDeterminate;
using celldict::kProgressHide;
using celldict::kProgressIndeterminate;
using celldict::kProgressSetValue;
using celldict::update::RowOutcome;
using celldict::update::RowResult;
using celldict::update::run_update_row;
using celldict::update::TransferLimits;
using celldict::update::UpdateRow;
using kep_httpd::TestHttpServer;
using progress_test::command;
using progress_test::Heard;
using progress_test::RecordingReporter;
using progress_test::status;

// The version written into the served cell dictionary, and so expected in the staged folder's
// version.info.
constexpr std::int32_t kNewVersion = 1293840000;
// Built with an explicit length so that its embedded zero bytes are kept. Served alone, it passes
// the download but fails to load, as the /eight.scel case expects.
const std::string kMagicOnly("\x08\0\0\0\x44\x43\x53\x01", 8);

// Returns heard.size() when the entry is missing, so an EXPECT_LT against that size also proves
// the entry was heard.
std::size_t index_of(const std::vector<Heard>& heard, const Heard& wanted) {
  return static_cast<std::size_t>(std::find(heard.begin(), heard.end(), wanted) - heard.begin());
}

class RowDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installed_ = install(dictionaries(), "words.scel", "1234");
    // A snapshot of the installed files, which expect_nothing_left compares against to prove that
    // a failed or stopped row changed nothing in place.
    installed_files_ = read_file(installed_ / "dict.info") + read_file(installed_ / "version.info");
    write_file(server_.folder() / "good", good_);
    write_file(server_.folder() / "eight", kMagicOnly);
    // Magic and padding, sent 1024 bytes at a time every 100 ms: over 6 s unless stopped.
    write_file(server_.folder() / "slow", kMagicOnly + std::string(64 * 1024, 'x'));
    // The header whole, the words cut short: the download passes, the rebuild fails.
    write_file(server_.folder() / "broken", good_.substr(0, 0x1540 + 6));
  }
  // Not created here: install() in SetUp makes it together with words.scel.
  fs::path dictionaries() const { return scratch_.path() / "Dictionary"; }
  RowResult run(const std::string& path, RecordingReporter& reporter) {
    // A URL with a scheme is used as given, as in the ftp case; anything else is a path on the
    // test server.
    const std::string url = path.find("://") == std::string::npos ? server_.url(path) : path;
    // The row offers uid 1234 at a 2011 version, replacing the installed folder made in SetUp.
    return run_update_row(UpdateRow{"1234", "2011-01-01 08:00:00", url, installed_}, dictionaries(),
                          reporter, limits_);
  }
  // Nothing but the installed folder, as it was, and no temporary file.
  void expect_nothing_left(const std::string& context) const {
    // TMPDIR points at temporaries_, so any download file the row failed to remove would show up
    // here.
    EXPECT_TRUE(fs::is_empty(temporaries_.path())) << context;
    // Only words.scel may remain: no "__new__words.scel", no ".words.scel" lock file and no
    // private build folder.
    EXPECT_EQ(names_in(dictionaries()), std::vector<std::string>{"words.scel"}) << context;
    EXPECT_EQ(read_file(installed_ / "dict.info") + read_file(installed_ / "version.info"), installed_files_)
        << context;
  }

  TempDir scratch_;
  LogLines log_;
  TransferLimits limits_ = [] {
    TransferLimits limits;
    limits.connect_timeout = 5s;
    limits.total_timeout = 60s;
    // A 1 MiB cap on the body; every served file here fits under it, so no case fails on size.
    limits.max_body_bytes = 1 << 20;
    return limits;
  }();
  // A complete cell dictionary for uid 1234. It is declared before server_, and SetUp writes it
  // into the server's folder for the "@good" rules.
  const std::string good_ = cell_dict_bytes(cell_dict("1234", kNewVersion));
  // "@name" serves the file SetUp wrote under that name. seven.scel and wrong.scel send 7 and 16
  // inline bytes, which the row rejects as downloads. stalls.scel sends its pieces 600000 ms
  // apart, far beyond any idle limit set below.
  TestHttpServer server_{
      "/good.scel length @good\n"
      "/chunked.scel chunked @good\n"
      "/seven.scel length 1234567\n"
      "/eight.scel length @eight\n"
      "/wrong.scel length 0123456789abcdef\n"
      "/missing.scel status 404 gone\n"
      "/slow.scel slow 100 @slow\n"
      "/stalls.scel slow 600000 @good\n"
      "/broken.scel length @broken\n"};
  fs::path installed_;
  std::string installed_files_;
  // After the server, whose own folder stays in the system's temporary folder.
  TempDir temporaries_;
  engine_test::ScopedEnv tmpdir_{"TMPDIR", temporaries_.path().string()};
};

// Checks what was staged, then the order of the bar commands and statuses the reporter heard.
TEST_F(RowDownloadTest, ASuccessStagesACompleteFolderAndTellsEachStage) {
  RecordingReporter reporter;
  ASSERT_EQ(run("/good.scel", reporter).outcome, RowOutcome::Staged) << log_.all();
  EXPECT_EQ(names_in(dictionaries()), (std::vector<std::string>{"__new__words.scel", "words.scel"}));
  EXPECT_EQ(read_file(dictionaries() / "__new__words.scel" / "version.info"), std::to_string(kNewVersion));
  EXPECT_NE(read_file(dictionaries() / "__new__words.scel" / "dict.info").find("TOTAL_COUNT\t2\n"),
            std::string::npos);

  const std::vector<Heard> heard = reporter.heard();
  const auto size = static_cast<std::int64_t>(good_.size());
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), status("DOWNLOAD_DARUZ_DICT"));
  // Every successful row ends by hiding the bar.
  EXPECT_EQ(heard.back(), command(kProgressHide, 0)) << reporter.trace();
  // The size once known, all of it received, indeterminate, then the rebuild.
  const std::size_t sized = index_of(heard, command(kProgressDeterminate, size));
  const std::size_t arrived = index_of(heard, command(kProgressSetValue, size));
  const std::size_t whole = index_of(heard, command(kProgressIndeterminate, 0));
  const std::size_t rebuild = index_of(heard, status("BUILD_PROCESS"));
  EXPECT_LT(sized, arrived) << reporter.trace();
  EXPECT_EQ(whole, arrived + 1) << reporter.trace();
  EXPECT_LT(whole, rebuild) << reporter.trace();
  // The build reports BUILD_PROCESS before BUILD_PREPROCESS; the rebuild stop test relies on both
  // being heard.
  EXPECT_LT(rebuild, index_of(heard, status("BUILD_PREPROCESS"))) << reporter.trace();
  // The done status only needs to be present; index_of returns the vector's size when it is
  // absent.
  EXPECT_LT(index_of(heard, status("DARUZ_DICT_IMPORT_DONE")), heard.size()) << reporter.trace();
  EXPECT_EQ(server_.requests().back(), "GET /good.scel\tKEP_UPDATER");
  // A successful row also removes its downloaded temporary file.
  EXPECT_TRUE(fs::is_empty(temporaries_.path()));
}

// Chunked transfer gives no length, so no determinate or SetValue commands are heard.
TEST_F(RowDownloadTest, WithoutALengthTheBarStaysIndeterminateUntilTheRebuild) {
  RecordingReporter reporter;
  ASSERT_EQ(run("/chunked.scel", reporter).outcome, RowOutcome::Staged) << log_.all();
  const std::vector<Heard> heard = reporter.heard();
  const std::size_t rebuild = index_of(heard, status("BUILD_PROCESS"));
  ASSERT_LT(rebuild, heard.size());
  EXPECT_EQ(rebuild, 1u) << reporter.trace();  // right after DOWNLOAD_DARUZ_DICT
}

// seven and wrong fail the download's checks, missing gets a 404, and the ftp scheme is refused.
// eight downloads fine but is not a loadable cell dictionary. None of these hides the bar, so the
// failure status stays on show.
TEST_F(RowDownloadTest, ABadDownloadFailsAndTouchesNothing) {
  struct Case {
    const char* path;
    RowOutcome outcome;
    const char* status;
  } cases[] = {
      {"/seven.scel", RowOutcome::DownloadFailed, "DARUZ_DICT_DOWNLOAD_FAILED"},
      {"/wrong.scel", RowOutcome::DownloadFailed, "DARUZ_DICT_DOWNLOAD_FAILED"},
      {"/missing.scel", RowOutcome::DownloadFailed, "DARUZ_DICT_DOWNLOAD_FAILED"},
      {"ftp://127.0.0.1/good.scel", RowOutcome::DownloadFailed, "DARUZ_DICT_DOWNLOAD_FAILED"},
      {"/eight.scel", RowOutcome::LoadFailed, "DARUZ_DICT_LOAD_FAILED"},
  };
  for (const Case& c : cases) {
    RecordingReporter reporter;
    EXPECT_EQ(run(c.path, reporter).outcome, c.outcome) << c.path << "\n" << log_.all();
    EXPECT_EQ(reporter.statuses().back(), c.status) << c.path;
    EXPECT_TRUE(reporter.values_of(kProgressHide).empty()) << c.path;
    expect_nothing_left(c.path);
  }
}

// The total limit is raised to 120 s so that only the 1 s idle limit can end the stalled transfer.
// The 60 s bound shows it was the idle limit that fired.
TEST_F(RowDownloadTest, AStalledDownloadFailsTheRowAtTheIdleLimit) {
  limits_.total_timeout = 120s;
  limits_.idle_timeout = 1s;
  RecordingReporter reporter;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(run("/stalls.scel", reporter).outcome, RowOutcome::DownloadFailed) << log_.all();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
  // The row goes straight from downloading to failing, with no rebuild statuses in between.
  EXPECT_EQ(reporter.statuses(), (std::vector<std::string>{"DOWNLOAD_DARUZ_DICT", "DARUZ_DICT_DOWNLOAD_FAILED"}));
  EXPECT_TRUE(log_.has("nothing arrived")) << log_.all();
  expect_nothing_left("stalled download");
}

// broken.scel carries a complete header but cut-short words, so it downloads and then fails to
// build. A held lock file makes the import refuse as busy. Both cases report ImportFailed, each
// with its own reason.
TEST_F(RowDownloadTest, ARebuildThatFailsSaysWhy) {
  const struct {
    const char* path;
    bool lock_held;
    const char* why;
  } cases[] = {
      {"/broken.scel", false, "Read the cell dictionary failed"},
      {"/good.scel", true, "Another import or update is building this dictionary now."},
  };
  for (const auto& c : cases) {
    std::optional<HeldLock> builder;
    // Holding the dictionary's lock file, the same path the import locks.
    if (c.lock_held) builder.emplace(dictionaries() / ".words.scel");
    RecordingReporter reporter;
    const RowResult result = run(c.path, reporter);
    EXPECT_EQ(result.outcome, RowOutcome::ImportFailed) << c.path << "\n" << log_.all();
    EXPECT_NE(result.why.find(c.why), std::string::npos) << result.why;
    // The flock is released before its file is removed; otherwise expect_nothing_left would find
    // ".words.scel".
    builder.reset();
    std::error_code ignored;
    fs::remove(dictionaries() / ".words.scel", ignored);
    expect_nothing_left(c.path);
  }
}

// slow.scel is 65544 bytes at 1024 bytes every 100 ms. A stop after the first piece must cut the
// transfer well before the last byte, and no failed status follows the download status.
TEST_F(RowDownloadTest, AStopDuringASlowBodyEndsTheTransferAndStagesNothing) {
  RecordingReporter reporter;
  // Stops once the first piece has arrived.
  reporter.stop_when([](const std::vector<Heard>& heard) {
    return std::any_of(heard.begin(), heard.end(), [](const Heard& h) {
      return !h.is_status && h.command == kProgressSetValue && h.value > 0;
    });
  });
  EXPECT_EQ(run("/slow.scel", reporter).outcome, RowOutcome::Stopped) << log_.all();
  const std::vector<std::int64_t> received = reporter.values_of(kProgressSetValue);
  ASSERT_FALSE(received.empty());
  EXPECT_LT(received.back(), static_cast<std::int64_t>(kMagicOnly.size() + 64 * 1024));
  EXPECT_TRUE(log_.has("User stopped.")) << log_.all();
  EXPECT_EQ(reporter.statuses(), std::vector<std::string>{"DOWNLOAD_DARUZ_DICT"});
  expect_nothing_left("stopped download");
}

// A stop at the first poll comes before the row announces anything, so no request reaches the
// server.
TEST_F(RowDownloadTest, ARowStoppedWhileItWaitedTellsNothingAndAsksNothing) {
  RecordingReporter reporter;
  reporter.stop_at_poll(1);
  EXPECT_EQ(run("/good.scel", reporter).outcome, RowOutcome::Stopped) << log_.all();
  // Its "stopped" status stays: nothing of a download is told over it.
  EXPECT_TRUE(reporter.heard().empty()) << reporter.trace();
  EXPECT_TRUE(server_.requests().empty());
  expect_nothing_left("stopped before its turn");
}

// A stop heard at either rebuild status ends the import as Stopped. Per ImportResult, the lock
// file is then removed and no staging folder is made, so only the installed folder remains.
TEST_F(RowDownloadTest, AStopDuringTheRebuildLeavesNoStagingFolderNorLock) {
  for (const char* when : {"BUILD_PREPROCESS", "BUILD_PROCESS"}) {
    RecordingReporter reporter;
    reporter.stop_when([when](const std::vector<Heard>& heard) {
      return !heard.empty() && heard.back().is_status && heard.back().status == when;
    });
    EXPECT_EQ(run("/good.scel", reporter).outcome, RowOutcome::Stopped) << when << "\n" << log_.all();
    expect_nothing_left(when);
  }
}

}  // namespace
