// The staged program in a process of its own, as the server starts it.
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "platform/notify.h"
#include "platform/process.h"
#include "platform/runloop.h"
#include "platform/testing/http_test_server.h"
#include "updater_test_support.h"

namespace {

using namespace updater_test;
using kep_httpd::TestHttpServer;

// Version values written to version.info: the installed dictionary gets kInstalled and the served
// one the larger kRenewed, which the tests read back from the staged copy.
constexpr std::int64_t kInstalled = 1262304000;
constexpr std::int64_t kRenewed = 1293840000;

// Each test starts the updater bundle's program as a child process, using session_'s defaults and
// folders. pid_ holds the child until wait_for_exit sees it end.
class ProgramTest : public ::testing::Test {
 protected:
  ~ProgramTest() override {
    // A program still running is killed and waited for, so no test leaves it behind. Errors are
    // ignored because it may already have ended between the check and the signal.
    if (pid_) {
      std::error_code ignored;
      platform::process::send_signal(*pid_, SIGKILL, ignored);
      platform::process::wait_for_exit(*pid_, std::chrono::seconds(20));
    }
  }

  // The user defaults the program reads: the test's service and short waits.
  void configure(const std::string& service, platform::plist::Dictionary extra = {}) {
    platform::plist::Dictionary defaults;
    defaults.set("KEPCellDictUpdateURL", service);
    defaults.set("KEPCellDictFirstDelay", 0.0);
    defaults.set("KEPCellDictWaitStep", 0.05);
    defaults.set("KEPCellDictNoticeTime", 0.2);
    defaults.set("KEPCellDictNoticeFade", 0.1);
    // The extra entries are set after the base ones and so override them; for example, a
    // KEPCellDictFirstDelay of 3600.0 in extra replaces 0.0.
    for (const auto& [key, value] : extra.entries()) defaults.set(key, value);
    session_.write_defaults(defaults);
  }
  void launch(const fs::path& program = fs::path(KEP_UPDATER_BUNDLE) / "Contents/MacOS/KepCellDictUpdater") {
    std::error_code error;
    // Started with no arguments, the only form the program accepts.
    pid_ = platform::process::launch(program, {}, error);
    ASSERT_TRUE(pid_) << error.message();
  }
  // The status the program ended with, as its parent sees it; nullopt when it still runs.
  std::optional<int> wait_for_exit(std::chrono::seconds bound = 30s) {
    std::optional<int> status = platform::process::wait_for_exit(*pid_, bound);
    // pid_ is cleared only once the program has ended, so neither the destructor nor a later call
    // signals a pid that may have been reused. A bound of 0s asks without waiting, which is how
    // tests check that the program still runs.
    if (status) pid_.reset();
    return status;
  }
  // The processes the program started that are still there (zombies too).
  std::vector<pid_t> children() const {
    std::vector<pid_t> found;
    std::error_code error;
    // Reads every /proc entry's stat. Entries that are not processes fail to open or parse and are
    // skipped.
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
      std::ifstream stat(entry.path() / "stat");
      std::string line;
      if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
      // The command name in parentheses may itself hold spaces or ')', so parsing starts after the
      // last ')', where the state comes first and the parent pid second.
      std::istringstream fields(line.substr(line.rfind(')') + 1));
      char state = 0;
      pid_t parent = 0;
      // Zombies still list the program as parent, so an empty result means the program has reaped
      // every checker it started.
      if (fields >> state >> parent && parent == *pid_) found.push_back(std::stoi(entry.path().filename()));
    }
    return found;
  }
  // The files of the shared libraries the program has mapped.
  std::string mapped_libraries() const {
    std::ifstream maps("/proc/" + std::to_string(*pid_) + "/maps");
    std::string libraries;
    for (std::string line; std::getline(maps, line);) {
      // The path is taken from the line's first '/'. A library mapped in several segments appears
      // several times, which the substring searches below tolerate.
      if (line.find(".so") != std::string::npos) libraries += line.substr(line.find('/')) + "\n";
    }
    return libraries;
  }
  // Waits until the program observes notifications: its notification socket is there (the
  // test's own is one).
  void wait_until_observing() {
    // Counts the .notify sockets in the session's run folder. Callers first create their own
    // DistributedCenter, which is the other socket counted, so reaching two means the program is
    // observing.
    auto sockets = [&] {
      int count = 0;
      for (const auto& entry : fs::directory_iterator(session_.scratch() / "run")) {
        count += entry.path().extension() == ".notify";
      }
      return count;
    };
    ASSERT_TRUE(eventually([&] { return sockets() >= 2; }));
  }
  // A match must be the whole recorded line, method and path then a tab and a further field, for
  // example "GET /1234.scel\tKEP_UPDATER".
  bool requested(const TestHttpServer& server, const std::string& line) const {
    for (const std::string& request : server.requests()) {
      if (request == line) return true;
    }
    return false;
  }

  Session session_;
  std::optional<pid_t> pid_;
};

// UPDATE makes the program check although LAST_CHECK is recent. The test waits for two
// DARUZ_DICT_UPDATED posts, then checks that both requests were made and the renewed dictionary
// was staged.
TEST_F(ProgramTest, AnUpdateRequestRenewsADictionaryAndIsAnnouncedTwice) {
  install(session_.dictionaries(), "1234.scel", "1234", std::to_string(kInstalled));
  TestHttpServer server("");
  write_cell_dict(server.folder() / "1234", cell_dict("1234", kRenewed));
  // The reply line names uid 1234, a time and the download URL, separated by '|'; the second rule
  // serves the file written to the server folder above for that URL.
  server.set_rules("/dict/upt_cell_dict.php length 1234|2011-01-01 08:00:00|" + server.url("/1234.scel") +
                   "\n/1234.scel length @1234\n");
  platform::plist::Dictionary waits;
  // Checked a minute ago, so only the request makes it ask.
  waits.set("LAST_CHECK", platform::plist::Value(static_cast<std::int64_t>(std::time(nullptr) - 60)));
  waits.set("KEPCellDictWaitStep", 1.0);
  waits.set("KEPCellDictWaitSteps", 3598);
  configure(server.url(""), waits);

  platform::RunLoop loop;
  std::error_code error;
  auto center = platform::notify::DistributedCenter::create(loop, error);
  ASSERT_TRUE(center) << error.message();
  int announced = 0;
  const platform::notify::ObserverHandle observer = center->add_observer(
      "DARUZ_DICT_UPDATED", std::string("IMKKEP"), [&](const platform::notify::Notification&) { ++announced; });
  launch();
  wait_until_observing();
  // Posted only after wait_until_observing, so the program is listening when the request arrives.
  ASSERT_TRUE(platform::notify::post_distributed({"UPDATE", "KEP_CELL_DICT_UPDATER"}, error));
  ASSERT_TRUE(eventually([&] {
    // The test's own loop must run for the observer to receive notifications, so each poll runs it
    // briefly.
    loop.run_for(std::chrono::milliseconds(10));
    return announced == 2;
  })) << announced;
  EXPECT_TRUE(requested(server, "GET /dict/upt_cell_dict.php?id=1234\tKEP_UPDATER"));
  EXPECT_TRUE(requested(server, "GET /1234.scel\tKEP_UPDATER"));
  // The renewed copy is built into a __new__ folder beside the installed file, and no .1234.scel
  // may be left next to it.
  const fs::path staged = session_.dictionaries() / "__new__1234.scel";
  EXPECT_EQ(read_file(staged / "version.info"), std::to_string(kRenewed));
  EXPECT_TRUE(fs::exists(staged / "dict_idx.db"));
  EXPECT_FALSE(fs::exists(session_.dictionaries() / ".1234.scel"));
  // The program keeps running until told otherwise.
  EXPECT_FALSE(wait_for_exit(0s));
}

// A first delay of an hour keeps any check from starting, so the mapped libraries belong to the
// waiting program alone.
TEST_F(ProgramTest, WhileItWaitsTheProgramHoldsNoTransferDrawingOrDatabaseLibrary) {
  install(session_.dictionaries(), "1234.scel", "1234", std::to_string(kInstalled));
  TestHttpServer server("/dict/upt_cell_dict.php length\n");
  platform::plist::Dictionary waits;
  waits.set("KEPCellDictFirstDelay", 3600.0);
  configure(server.url(""), waits);
  platform::RunLoop loop;
  std::error_code error;
  auto center = platform::notify::DistributedCenter::create(loop, error);
  ASSERT_TRUE(center) << error.message();
  launch();
  wait_until_observing();
  const std::string libraries = mapped_libraries();
  // Finding libc proves the maps file was read, so an empty search below is a real absence.
  ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
  // The transfer, TLS, drawing, font and database libraries a check needs may only be mapped in a
  // checker's process.
  for (const char* heavy : {"libcurl", "libssl", "libgnutls", "libcairo", "libpango", "libfreetype", "libdb-"}) {
    EXPECT_EQ(libraries.find(heavy), std::string::npos) << heavy << " in\n" << libraries;
  }
  // No checker was started and the service was never asked.
  EXPECT_TRUE(children().empty());
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(ProgramTest, EachCheckRunsInAProcessThatEndsWithTheCheck) {
  install(session_.dictionaries(), "1234.scel", "1234", std::to_string(kInstalled));
  TestHttpServer server("/dict/upt_cell_dict.php length\n");
  platform::plist::Dictionary waits;
  waits.set("LAST_CHECK", platform::plist::Value(static_cast<std::int64_t>(std::time(nullptr) - 60)));
  waits.set("KEPCellDictWaitStep", 1.0);
  configure(server.url(""), waits);
  platform::RunLoop loop;
  std::error_code error;
  auto center = platform::notify::DistributedCenter::create(loop, error);
  ASSERT_TRUE(center) << error.message();
  int announced = 0;
  const platform::notify::ObserverHandle observer = center->add_observer(
      "DARUZ_DICT_UPDATED", std::string("IMKKEP"), [&](const platform::notify::Notification&) { ++announced; });
  launch();
  wait_until_observing();
  // Each round waits for the checker to be reaped before the next request, so the two requests
  // come from two separate checker runs.
  for (int check = 1; check <= 2; ++check) {
    ASSERT_TRUE(platform::notify::post_distributed({"UPDATE", "KEP_CELL_DICT_UPDATER"}, error));
    // An empty reply is announced once, as the requested check's end.
    ASSERT_TRUE(eventually([&] {
      loop.run_for(std::chrono::milliseconds(10));
      return announced == check;
    })) << announced;
    EXPECT_TRUE(eventually([&] { return children().empty(); })) << "check " << check;
  }
  EXPECT_EQ(server.requests().size(), 2u);
  const std::optional<std::int64_t> last_check = integer_of(session_.read_defaults(), "LAST_CHECK");
  ASSERT_TRUE(last_check);
  // A time within the last 30 seconds shows that a check overwrote the LAST_CHECK set a minute
  // back.
  EXPECT_GE(*last_check, std::time(nullptr) - 30);
  EXPECT_FALSE(wait_for_exit(0s));
}

TEST_F(ProgramTest, TheStagedIdleLimitEndsADownloadThatStalls) {
  install(session_.dictionaries(), "1234.scel", "1234", std::to_string(kInstalled));
  TestHttpServer server("");
  write_cell_dict(server.folder() / "1234", cell_dict("1234", kRenewed));
  // The length, then nothing for ten minutes; the transfer's own time-out is five.
  server.set_rules("/dict/upt_cell_dict.php length 1234|2011-01-01 08:00:00|" + server.url("/1234.scel") +
                   "\n/1234.scel slow 600000 @1234\n");
  platform::plist::Dictionary limits;
  limits.set("KEPCellDictIdleTimeout", 1.0);
  limits.set("KEPCellDictTransferTimeout", 300.0);
  configure(server.url(""), limits);
  launch();
  ASSERT_TRUE(eventually([&] { return requested(server, "GET /1234.scel\tKEP_UPDATER"); }));
  // The check ends, recorded, long before the transfer's time-out.
  ASSERT_TRUE(eventually([&] { return integer_of(session_.read_defaults(), "LAST_CHECK").has_value(); }));
  EXPECT_TRUE(eventually([&] { return children().empty(); }));
  // The stalled download staged nothing; only the installed dictionary remains.
  EXPECT_EQ(names_in(session_.dictionaries()), (std::vector<std::string>{"1234.scel"}));
  EXPECT_FALSE(wait_for_exit(0s));
}

TEST_F(ProgramTest, ShutdownDuringADownloadEndsTheProgramWithStatus17) {
  install(session_.dictionaries(), "1234.scel", "1234", std::to_string(kInstalled));
  TestHttpServer server("");
  // The dictionary is padded by 60 KiB to lengthen the slow transfer, so SHUTDOWN arrives while it
  // runs.
  write_file(server.folder() / "big", cell_dict_bytes(cell_dict("1234", kRenewed)) + std::string(60 * 1024, 'x'));
  server.set_rules("/dict/upt_cell_dict.php length 1234|2011-01-01 08:00:00|" + server.url("/1234.scel") +
                   "\n/1234.scel slow 1000 @big\n");
  configure(server.url(""));
  launch();
  ASSERT_TRUE(eventually([&] { return requested(server, "GET /1234.scel\tKEP_UPDATER"); }));
  std::error_code error;
  ASSERT_TRUE(platform::notify::post_distributed({"SHUTDOWN", "KEP_CELL_DICT_UPDATER"}, error));
  const std::optional<int> status = wait_for_exit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  // The program must end on its own with status 17, and the interrupted download must leave only
  // the installed file.
  EXPECT_EQ(WEXITSTATUS(*status), 17);
  EXPECT_EQ(names_in(session_.dictionaries()), (std::vector<std::string>{"1234.scel"}));
}

TEST_F(ProgramTest, ShutdownAndPowerOffEndTheCheckUnderWay) {
  install(session_.dictionaries(), "1234.scel", "1234");
  // Runs once for each way of ending, with a fresh server and launch each time. wait_for_exit
  // cleared pid_, so launch sets it anew.
  for (const bool shutdown : {true, false}) {
    SCOPED_TRACE(shutdown ? "SHUTDOWN" : "SIGTERM");
    // A service that never answers keeps the checker in its fetch, and children() must then show
    // exactly that one checker.
    TestHttpServer server("/dict/upt_cell_dict.php never\n");
    configure(server.url(""));
    launch();
    ASSERT_TRUE(eventually([&] { return !server.requests().empty(); }));
    const std::vector<pid_t> checkers = children();
    ASSERT_EQ(checkers.size(), 1u);
    std::error_code error;
    if (shutdown) {
      ASSERT_TRUE(platform::notify::post_distributed({"SHUTDOWN", "KEP_CELL_DICT_UPDATER"}, error));
    } else {
      ASSERT_TRUE(platform::process::send_signal(*pid_, SIGTERM, error));
    }
    const std::optional<int> status = wait_for_exit();
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_EQ(WEXITSTATUS(*status), shutdown ? 17 : 0);
    // The program reaped its checker before it ended.
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(checkers.front()) + "/exe", error));
  }
}

TEST_F(ProgramTest, PowerOffEndsTheProgramEvenWhileTheServiceNeverAnswers) {
  install(session_.dictionaries(), "1234.scel", "1234");
  TestHttpServer server("/dict/upt_cell_dict.php never\n");
  configure(server.url(""));
  launch();
  ASSERT_TRUE(eventually([&] { return !server.requests().empty(); }));
  std::error_code error;
  // SIGTERM reaches the program while its checker is stuck in the fetch.
  ASSERT_TRUE(platform::process::send_signal(*pid_, SIGTERM, error));
  const std::optional<int> status = wait_for_exit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  // The cancelled check must not have recorded LAST_CHECK.
  EXPECT_FALSE(integer_of(session_.read_defaults(), "LAST_CHECK"));
}

// KEP_ROOT points the child at a root holding only a copy of the bundle, and the renewed version
// must still be staged there.
TEST_F(ProgramTest, WithoutTheEngineTablesTheProgramStillRenewsDictionaries) {
  // A root with the program alone: no engine bundle, no pinyin.db. The builder needs neither.
  const fs::path root = session_.scratch() / "bare-root";
  const fs::path bundle =
      root / "Library/Input Methods/IMKKEP.app/Contents/SharedSupport/KepCellDictUpdater.app";
  fs::create_directories(bundle);
  fs::copy(KEP_UPDATER_BUNDLE, bundle, fs::copy_options::recursive);
  // Set before launch so the started program sees the bare root.
  ScopedEnv bare_root("KEP_ROOT", root.string());
  install(session_.dictionaries(), "1234.scel", "1234", std::to_string(kInstalled));
  TestHttpServer server("");
  write_cell_dict(server.folder() / "1234", cell_dict("1234", kRenewed));
  server.set_rules("/dict/upt_cell_dict.php length 1234|2011-01-01 08:00:00|" + server.url("/1234.scel") +
                   "\n/1234.scel length @1234\n");
  configure(server.url(""));
  launch(bundle / "Contents/MacOS/KepCellDictUpdater");
  const fs::path staged = session_.dictionaries() / "__new__1234.scel";
  ASSERT_TRUE(eventually([&] { return fs::exists(staged / "version.info"); }));
  EXPECT_EQ(read_file(staged / "version.info"), std::to_string(kRenewed));
  EXPECT_FALSE(wait_for_exit(0s));
}

// Set-up fails, so the updater execs the checker with set-up. Because execl keeps the pid, the
// status seen here is the checker's 1 after its alert.
TEST_F(ProgramTest, AnUnusableDataFolderIsToldInAnAlertAndEndsTheProgram) {
  // Dictionary/ cannot be made: a file holds its name.
  write_file(session_.dictionaries(), "not a folder");
  // The service is never asked because set-up fails first.
  configure("http://127.0.0.1:9");
  launch();
  const std::optional<int> status = wait_for_exit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  // The alert's saved window state must hold the three strings the checker passed to it.
  const std::string alert = platform::plist::to_xml(session_.window_state("alert"));
  EXPECT_NE(alert.find("ERROR"), std::string::npos) << alert;
  EXPECT_NE(alert.find("Load internal data failed!."), std::string::npos) << alert;
  EXPECT_NE(alert.find("Quit"), std::string::npos) << alert;
}

}  // namespace
