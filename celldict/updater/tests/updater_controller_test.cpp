/*
 * Drives the updater's controller end to end on the test thread's run loop. Each test has a
 * private session, a local HTTP server that answers the dictionary service's paths, and a
 * distributed notification center where the test counts "DARUZ_DICT_UPDATED" posts. The
 * controller's checker thread runs checks through a CheckRunner: either ChecksHere, which wraps
 * the real CellDictCheck, or HeldChecks, which blocks each check until the test ends it. Tests
 * pump the loop with run_until, then read back the server's requests, the log, the staged
 * dictionary folders, the LAST_CHECK default and the notice window's written state. A final table
 * test covers check_due on its own.
 */
#include "celldict/updater/updater_controller.h"

#include "celldict/updater/cell_dict_check.h"
#include "celldict/updater/check_schedule.h"
#include "platform/testing/http_test_server.h"
#include "updater_test_support.h"

namespace {

using namespace updater_test;
using kep_httpd::TestHttpServer;
using kepcelldictupdater::CellDictCheck;
using kepcelldictupdater::CheckRunner;
using kepcelldictupdater::KepCellDictUpdaterController;
using kepcelldictupdater::Seconds;
using kepcelldictupdater::UpdaterSettings;

constexpr std::int64_t kInstalled = 1262304000;  // 2010-01-01 08:00:00 in China
constexpr std::int64_t kRenewed = 1293840000;    // 2011-01-01 08:00:00 in China
// This is the exact request line the check must send for the three dictionaries install_three
// makes. The uids here are not in install order, so any change in how the check orders them breaks
// every test that compares this line.
constexpr const char* kQueryLine = "GET /dict/upt_cell_dict.php?id=4|id=1234|id=567\tKEP_UPDATER";

// Each check made in the test's process, as the checker program makes it.
class ChecksHere : public CheckRunner {
 public:
  ChecksHere(platform::RunLoop& loop, platform::ui::WindowRegistry& windows, UpdaterSettings settings)
      : check_(loop, windows, std::move(settings)) {}
  // Every run is passed the same stop_ flag, so once cancel or end_now has set it, it stays set
  // for every later run of this object.
  bool run(std::int64_t decided_at) override { return check_.run(decided_at, stop_); }
  void cancel() override { stop_ = true; }
  void end_now() override { stop_ = true; }
  CellDictCheck& check() { return check_; }

 private:
  CellDictCheck check_;
  std::atomic<bool> stop_{false};
};

// The controller on a loop of the test's thread, with the service at a kep-httpd.
class ControllerTest : public ::testing::Test {
 protected:
  ControllerTest() : server_("") {}

  // The observer is added before any test calls start, so no announcement from an early check is
  // missed; announced_ counts every DARUZ_DICT_UPDATED post for the object IMKKEP.
  void SetUp() override {
    std::error_code error;
    center_ = platform::notify::DistributedCenter::create(loop_, error);
    ASSERT_TRUE(center_) << error.message();
    announcedObserver_ = center_->add_observer("DARUZ_DICT_UPDATED", std::string("IMKKEP"),
                                               [this](const platform::notify::Notification&) { ++announced_; });
  }
  // The controller goes first: its destructor cancels through the Host's reference to checks_ and
  // joins a checker thread that may still be inside a run of checks_.
  void TearDown() override {
    controller_.reset();
    checks_.reset();
  }

  // These settings keep tests fast. There is no first delay, and rounds are ten waits of 0.02 s,
  // so a new round can follow about 0.2 s after the last; the notice shows for 0.3 s and fades in
  // 0.1 s.
  UpdaterSettings quick_settings() const {
    UpdaterSettings settings;
    settings.service_url = server_.url("");
    settings.first_delay = Seconds(0);
    settings.wait_step = Seconds(0.02);
    settings.wait_steps = 10;
    settings.notice_time = Seconds(0.3);
    settings.notice_fade = Seconds(0.1);
    settings.connect_timeout = Seconds(5);
    settings.transfer_timeout = Seconds(20);
    return settings;
  }
  void start(UpdaterSettings settings) {
    // Fails the test at once, with the whole log, when the dictionary tools cannot be set up;
    // checks_ must exist before the Host that refers to it.
    ASSERT_TRUE(kepcelldictupdater::set_up_dictionary_tools()) << log_.all();
    checks_ = std::make_unique<ChecksHere>(loop_, windows_, settings);
    // A null now makes the controller use the wall clock, while this exit_now only records the
    // status, so a shutdown does not end the test process.
    KepCellDictUpdaterController::Host host{*checks_, [this](int status) { exit_status_ = status; }, nullptr};
    controller_ = std::make_unique<KepCellDictUpdaterController>(host, std::move(settings));
    // Starts the checker thread and registers the UPDATE and SHUTDOWN observers on the same center
    // the test posts to.
    controller_->awakeFromNib(center_.get());
  }
  void start() { start(quick_settings()); }
  // Runs the loop until `condition` holds; false when it does not within the bound.
  bool run_until(const std::function<bool()>& condition) {
    return eventually([&] {
      // Each round turns the loop for 10 ms, so timers, animations and notifications delivered on
      // it move forward before the condition is read.
      loop_.run_for(std::chrono::milliseconds(10));
      return condition();
    });
  }
  void post(const char* name) {
    std::error_code error;
    // The object name is the one the controller's observers filter on; a post under any other
    // object would go unheard.
    ASSERT_TRUE(platform::notify::post_distributed({name, "KEP_CELL_DICT_UPDATER"}, error)) << error.message();
  }
  void install_three() {
    // All three are at version kInstalled, so a reply naming the kRenewed time is newer and one
    // naming the 2010 time is equal.
    install(session_.dictionaries(), "1234.scel", "1234", std::to_string(kInstalled));
    install(session_.dictionaries(), "4.scel", "4", std::to_string(kInstalled));
    install(session_.dictionaries(), "567.scel", "567", std::to_string(kInstalled));
  }
  // A reply naming a renewed 1234 (and, when asked, 4) served with its cell dictionary.
  void serve_renewed(bool with_notice_uid = false) {
    // Both dictionaries are put on the server, but the reply names uid 4 only when with_notice_uid
    // is set; uid 4's file carries the sample words the notice shows.
    write_cell_dict(server_.folder() / "1234", cell_dict("1234", kRenewed));
    write_cell_dict(server_.folder() / "4", cell_dict("4", kRenewed, {"新词", "样例"}));
    std::string reply = "1234|2011-01-01 08:00:00|" + server_.url("/1234.scel") + "\\n";
    if (with_notice_uid) reply += "4|2011-01-01 08:00:00|" + server_.url("/4.scel") + "\\n";
    server_.set_rules("/dict/upt_cell_dict.php length " + reply + "\n/1234.scel length @1234\n/4.scel length @4\n");
  }
  // Empty when the defaults file is missing, unreadable or has no integer LAST_CHECK.
  std::optional<std::int64_t> last_check() const { return integer_of(session_.read_defaults(), "LAST_CHECK"); }
  bool requested(const std::string& line) const {
    for (const std::string& request : server_.requests()) {
      if (request == line) return true;
    }
    return false;
  }

  Session session_;
  LogLines log_;
  TestHttpServer server_;
  platform::RunLoop loop_;
  platform::ui::WindowRegistry windows_;
  std::unique_ptr<platform::notify::DistributedCenter> center_;
  platform::notify::ObserverHandle announcedObserver_;
  std::unique_ptr<ChecksHere> checks_;
  std::unique_ptr<KepCellDictUpdaterController> controller_;
  int announced_ = 0;
  std::optional<int> exit_status_;
};

// An empty reply downloads nothing, yet the check counts as completed and LAST_CHECK is written;
// with nothing renewed and no request, nothing is announced.
TEST_F(ControllerTest, TheQueryNamesEachInstalledUidAndAnEmptyReplyIsRecorded) {
  install_three();
  server_.set_rules("/dict/upt_cell_dict.php length\n");
  const std::int64_t before = std::time(nullptr);
  start();
  ASSERT_TRUE(run_until([&] { return controller_->completed_checks() == 1; })) << log_.all();
  EXPECT_EQ(server_.requests(), (std::vector<std::string>{kQueryLine}));
  ASSERT_TRUE(last_check());
  // The time the check was decided on, at the thread's start.
  EXPECT_GE(*last_check(), before);
  EXPECT_LE(*last_check(), std::time(nullptr));
  EXPECT_EQ(announced_, 0);
}

// Only 1234 is named in the reply, so only it is fetched. The new version goes to a __new__ folder
// beside the installed one, which stays untouched, and no hidden .1234.scel is left behind.
TEST_F(ControllerTest, ANewerVersionIsStagedCompleteAndAnnounced) {
  install_three();
  serve_renewed();
  start();
  ASSERT_TRUE(run_until([&] { return announced_ == 1 && controller_->completed_checks() == 1; })) << log_.all();
  const fs::path staged = session_.dictionaries() / "__new__1234.scel";
  EXPECT_EQ(read_file(staged / "version.info"), std::to_string(kRenewed));
  EXPECT_EQ(read_file(staged / "uid.info"), "1234");
  EXPECT_TRUE(fs::exists(staged / "dict.db"));
  EXPECT_FALSE(fs::exists(session_.dictionaries() / ".1234.scel"));
  EXPECT_EQ(read_file(session_.dictionaries() / "1234.scel" / "version.info"), std::to_string(kInstalled));
  EXPECT_EQ(server_.requests(), (std::vector<std::string>{kQueryLine, "GET /1234.scel\tKEP_UPDATER"}));
  EXPECT_TRUE(log_.has("Downloaded from '" + server_.url("/1234.scel") + "'. UID=1234 VER=2011-01-01 08:00:00"));
  // Only the uid-4 dictionary has its words shown.
  EXPECT_FALSE(session_.window_state("update").contains("visible") &&
               session_.window_state("update").find("visible")->bool_value() == true);
}

// A version equal to the installed one is not fetched. The /1234.scel rule exists so that a wrong
// fetch would show in the request list.
TEST_F(ControllerTest, AnEqualVersionDownloadsNothing) {
  install_three();
  server_.set_rules("/dict/upt_cell_dict.php length 1234|2010-01-01 08:00:00|" + server_.url("/1234.scel") +
                    "\n/1234.scel length never fetched\n");
  start();
  ASSERT_TRUE(run_until([&] { return announced_ == 1 && controller_->completed_checks() == 1; }));
  EXPECT_EQ(server_.requests(), (std::vector<std::string>{kQueryLine}));
  EXPECT_TRUE(log_.has("No need to update :[2010-01-01 08:00:00,2010-01-01 08:00:00]"));
  EXPECT_FALSE(fs::exists(session_.dictionaries() / "__new__1234.scel"));
}

// A LAST_CHECK one minute old makes the first round not due. With 3598 waits of 1 s each, only the
// UPDATE post can end the wait within the test; the forced check then stages 1234 and also posts
// the force-done message, two announcements in all.
TEST_F(ControllerTest, AnUpdateRequestDuringTheWaitChecksAtOnceAndIsAnnouncedTwice) {
  install_three();
  serve_renewed();
  // Checked a minute ago: nothing is due for a day.
  platform::plist::Dictionary defaults;
  defaults.set("LAST_CHECK", platform::plist::Value(static_cast<std::int64_t>(std::time(nullptr) - 60)));
  session_.write_defaults(defaults);
  UpdaterSettings settings = quick_settings();
  settings.wait_step = Seconds(1);
  settings.wait_steps = 3598;
  start(settings);
  // The checker is waiting: nothing was asked.
  loop_.run_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(server_.requests().empty());
  post("UPDATE");
  ASSERT_TRUE(run_until([&] { return announced_ == 2; })) << log_.all();
  EXPECT_TRUE(requested(kQueryLine));
  EXPECT_TRUE(log_.has("Receive Force Update message..."));
  EXPECT_TRUE(log_.has("Post force update done message..."));
  EXPECT_TRUE(fs::exists(session_.dictionaries() / "__new__1234.scel" / "dict.info"));
  EXPECT_TRUE(run_until([&] { return !controller_->force_update_requested(); }));
}

// Checks that each last until the test ends them, counting those begun.
class HeldChecks : public CheckRunner {
 public:
  // Each run counts itself as begun, then blocks until ended_ catches up with begun_ or stop_ is
  // set, so one end_check releases one run. It always reports the check as completed.
  bool run(std::int64_t) override {
    std::unique_lock lock(mutex_);
    ++begun_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return ended_ >= begun_ || stop_; });
    return true;
  }
  void cancel() override { end_all(); }
  void end_now() override { end_all(); }
  // Waits until `count` checks have begun; false when they do not within the bound.
  bool wait_begun(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return begun_ >= count; });
  }
  void end_check() {
    std::lock_guard lock(mutex_);
    ++ended_;
    changed_.notify_all();
  }
  int begun() {
    std::lock_guard lock(mutex_);
    return begun_;
  }

 private:
  // stop_ is never reset, so every run after cancel or end_now returns at once.
  void end_all() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  int begun_ = 0;
  int ended_ = 0;
  bool stop_ = false;
};

// A request that comes while a check runs is not taken by it: another check follows at once,
// and only its end is announced as the request's.
TEST_F(ControllerTest, AnUpdateRequestDuringACheckGetsACheckOfItsOwn) {
  // Declared before end_controller, so it outlives the controller, whose destructor calls cancel
  // on it and joins the thread blocked in run.
  HeldChecks checks;
  UpdaterSettings settings = quick_settings();
  settings.wait_step = Seconds(1);
  settings.wait_steps = 3598;
  // Without exit_now, the controller's default exit stays in place; this test never posts
  // SHUTDOWN.
  KepCellDictUpdaterController::Host host{checks, nullptr, nullptr};
  controller_ = std::make_unique<KepCellDictUpdaterController>(host, settings);
  // The controller ends before the checks it uses, whatever ends the test.
  const std::shared_ptr<void> end_controller(nullptr, [&](void*) { controller_.reset(); });
  controller_->awakeFromNib(center_.get());
  // Never checked: the first check is due at once.
  ASSERT_TRUE(checks.wait_begun(1));
  post("UPDATE");
  // Posted while the first run is held, after that round already took the request flag as false,
  // so this request stays pending for the next round.
  ASSERT_TRUE(run_until([&] { return controller_->force_update_requested(); }));
  checks.end_check();
  // Once the first run ends, its round's wait breaks at once on the pending request, and a second
  // check begins without waiting out the 3598 steps.
  ASSERT_TRUE(checks.wait_begun(2)) << log_.all();
  EXPECT_FALSE(log_.has("Post force update done message...")) << "before its check ended";
  checks.end_check();
  ASSERT_TRUE(run_until([&] { return announced_ == 1; })) << log_.all();
  EXPECT_EQ(checks.begun(), 2);
}

// A folder that is not a cell dictionary gives the check no uids, so there is no query and no
// LAST_CHECK. The only announcement is the one for the request.
TEST_F(ControllerTest, WithoutCellDictionariesNothingIsAskedNorRecorded) {
  install(session_.dictionaries(), "mine", "1");  // not a cell dictionary's folder
  server_.set_rules("/dict/upt_cell_dict.php length\n");
  start();
  post("UPDATE");
  // Only the requested check's own announcement.
  ASSERT_TRUE(run_until([&] { return announced_ == 1; }));
  // Extra loop time so that a second announcement, if one were posted, would be counted.
  loop_.run_for(std::chrono::milliseconds(200));
  EXPECT_EQ(announced_, 1);
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_FALSE(last_check());
}

// A reply that is an HTML page fails the check: its text is logged, run reports failure so
// completed_checks stays 0, and LAST_CHECK is not written.
TEST_F(ControllerTest, AnHtmlPageIsNotRecordedAsACheck) {
  install_three();
  server_.set_rules("/dict/upt_cell_dict.php length <HTML><title>Sign in</title></HTML>\n");
  start();
  ASSERT_TRUE(run_until([&] { return log_.has("============== END =============="); })) << log_.all();
  EXPECT_TRUE(log_.has("Response from server failed!"));
  EXPECT_TRUE(log_.has("<HTML><title>Sign in</title></HTML>"));
  EXPECT_FALSE(last_check());
  EXPECT_EQ(announced_, 0);
  EXPECT_EQ(controller_->completed_checks(), 0);
}

// Unlike an HTML page, a timeout still counts as a completed check and writes LAST_CHECK.
TEST_F(ControllerTest, AServiceThatNeverAnswersTimesOutAndTheCheckIsRecorded) {
  install_three();
  server_.set_rules("/dict/upt_cell_dict.php never\n");
  UpdaterSettings settings = quick_settings();
  settings.transfer_timeout = Seconds(1);
  start(settings);
  ASSERT_TRUE(run_until([&] { return controller_->completed_checks() == 1; })) << log_.all();
  EXPECT_TRUE(last_check());
  EXPECT_EQ(announced_, 0);
  EXPECT_TRUE(log_.has("timed out")) << log_.all();
}

TEST_F(ControllerTest, ADownloadThatStallsEndsAtTheIdleLimitAndStagesNothing) {
  install_three();
  write_cell_dict(server_.folder() / "1234", cell_dict("1234", kRenewed));
  // The length, then nothing for ten minutes.
  server_.set_rules("/dict/upt_cell_dict.php length 1234|2011-01-01 08:00:00|" + server_.url("/1234.scel") +
                    "\\n\n/1234.scel slow 600000 @1234\n");
  UpdaterSettings settings = quick_settings();
  settings.transfer_timeout = Seconds(300);
  // The 300 s transfer limit would let the stall run on, so only the 1 s idle limit can end the
  // download within the test.
  settings.idle_timeout = Seconds(1);
  start(settings);
  ASSERT_TRUE(run_until([&] { return controller_->completed_checks() == 1; })) << log_.all();
  EXPECT_TRUE(log_.has("nothing arrived for 1 s")) << log_.all();
  // Only the three installed folders remain, with no staged or partial folder for 1234.
  EXPECT_EQ(names_in(session_.dictionaries()), (std::vector<std::string>{"1234.scel", "4.scel", "567.scel"}));
  EXPECT_TRUE(last_check());
}

TEST_F(ControllerTest, TheRenewedNoticeDictionaryShowsItsWordsThenFades) {
  install_three();
  serve_renewed(/*with_notice_uid=*/true);
  start();
  auto state = [&] { return session_.window_state("update"); };
  auto visible = [&] {
    const platform::plist::Dictionary now = state();
    const platform::plist::Value* shown = now.find("visible");
    return shown != nullptr && shown->bool_value() == true;
  };
  ASSERT_TRUE(run_until(visible)) << log_.all();
  const platform::plist::Dictionary shown = state();
  // With kPanelFrame's width of 240, the check below expects x = 1440 - 240 - 20 = 1180 and y = 0
  // + 20, the placement showUpdates computes.
  const platform::plist::Dictionary* frame = shown.find("frame")->as_dictionary();
  // The default screen is 1440 wide with its visible frame from y = 0.
  EXPECT_EQ(frame->find("x")->real_value(), 1440 - frame->find("width")->real_value().value() - 20);
  EXPECT_EQ(frame->find("y")->real_value(), 20);
  EXPECT_NE(platform::plist::to_xml(shown).find("<string>新词\n样例</string>"), std::string::npos)
      << platform::plist::to_xml(shown);
  // Faded in, then after the notice time out and off the screen.
  bool opaque_seen = false;
  // opaque_seen latches once alpha has reached 1.0, so the run ends only after the panel has faded
  // in and then left the screen.
  ASSERT_TRUE(run_until([&] {
    const platform::plist::Dictionary now = state();
    const platform::plist::Value* alpha = now.find("alpha");
    opaque_seen = opaque_seen || (alpha != nullptr && alpha->real_value() == 1.0);
    return opaque_seen && !visible();
  }));
  const platform::plist::Dictionary faded = state();
  ASSERT_NE(faded.find("alpha"), nullptr);
  EXPECT_EQ(faded.find("alpha")->real_value(), 0.0);
  EXPECT_EQ(announced_, 1);
}

// HideDaruzUpdateWindow in imkkep.plist turns the notice off, yet uid 4 is still staged and the
// announcement is still made.
TEST_F(ControllerTest, UsersWhoHideTheNoticeGetOnlyTheAnnouncement) {
  install_three();
  serve_renewed(/*with_notice_uid=*/true);
  platform::plist::Dictionary settings;
  settings.set("HideDaruzUpdateWindow", true);
  std::error_code error;
  ASSERT_TRUE(platform::plist::save_atomic(session_.data_folder() / "imkkep.plist", settings, error));
  start();
  ASSERT_TRUE(run_until([&] { return announced_ == 1 && controller_->completed_checks() == 1; }));
  loop_.run_for(std::chrono::milliseconds(200));
  const platform::plist::Dictionary state = session_.window_state("update");
  const platform::plist::Value* shown = state.find("visible");
  EXPECT_TRUE(shown == nullptr || shown->bool_value() == false);
  EXPECT_TRUE(fs::exists(session_.dictionaries() / "__new__4.scel" / "dict.info"));
}

// SHUTDOWN hands the controller's status to exit_now, which here only records it instead of ending
// the process.
TEST_F(ControllerTest, ShutdownEndsTheProcessWithItsStatus) {
  install_three();
  server_.set_rules("/dict/upt_cell_dict.php length\n");
  start();
  post("SHUTDOWN");
  ASSERT_TRUE(run_until([&] { return exit_status_.has_value(); }));
  EXPECT_EQ(*exit_status_, 273);
  EXPECT_TRUE(log_.has("Receive shutdown notification...."));
}

// Without awakeFromNib there is no checker thread, so nothing takes the request; a second
// updateNow leaves the single flag set and does not count requests.
TEST_F(ControllerTest, AnUpdateRequestSetsTheForceFlagUntilACheckTakesIt) {
  ChecksHere checks(loop_, windows_, quick_settings());
  KepCellDictUpdaterController::Host host{checks, nullptr, nullptr};
  KepCellDictUpdaterController idle(host, quick_settings());
  EXPECT_FALSE(idle.force_update_requested());
  idle.updateNow();
  EXPECT_TRUE(idle.force_update_requested());
  idle.updateNow();
  EXPECT_TRUE(idle.force_update_requested());
}

// The cases expect a check to be due on request or with no record, and not due up to and including
// the 86400 s interval. It is due again one second past the interval, and also when the record
// lies in the future.
TEST(CheckSchedule, DueOnRequestWithoutARecordOrAfterTheInterval) {
  using kepcelldictupdater::check_due;
  constexpr std::int64_t now = 1'700'000'000;
  struct Case {
    bool requested;
    std::optional<std::int64_t> last;
    bool due;
  } cases[] = {
      {false, std::nullopt, true},  {true, now, true},           {false, now - 86400, false},
      {false, now - 86401, true},   {false, now - 60, false},    {false, now + 3600, true},
      {false, now, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check_due(c.requested, c.last, now, 86400), c.due)
        << c.requested << " " << (c.last ? now - *c.last : -1);
  }
}

}  // namespace
