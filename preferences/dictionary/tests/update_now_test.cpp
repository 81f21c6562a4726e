// "Update now" against the scripted update service on 127.0.0.1: the statuses the query ends
// in, and rows that fail, stop and stage their dictionary.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "pane_harness.h"
#include "preferences/panekit/testing/window_fit.h"
#include "platform/testing/http_test_server.h"

namespace dictpane_test {
namespace {

// Identifier of the update sheet's window; row views inside it carry a row index suffix, as in
// rowStatus0 and rowStop1.
constexpr const char* kPanel = "DaruzDictUpdate";
constexpr const char* kQueryPath = "/dict/upt_cell_dict.php";
// 2010-01-01 08:00:00 in China Standard Time.
constexpr std::int32_t kInstalledVersion = 1262304000;

class UpdateNowTest : public PaneTest {
 protected:
  // The server is made after the pane starts and its address goes into the defaults, so each
  // test's queries reach a fresh server whose rules start empty.
  void SetUp() override {
    PaneTest::SetUp();
    server_ = std::make_unique<kep_httpd::TestHttpServer>("");
    // The program's own user default names the service, over the bundle's address.
    defaults_->set("KEPCellDictUpdateURL", Value(server_->url("")));
  }
  void TearDown() override {
    PaneTest::TearDown();
    server_.reset();
  }

  // Makes a folder that reads as an installed dictionary: its USER line becomes the row title, and
  // version.info holds kInstalledVersion, which a row with the same date does not go past.
  void install(const std::string& name, const std::string& uid) {
    write_file(dictionaries() / name / "dict.info", "USER Old words\nTOTAL_COUNT 2\n");
    write_file(dictionaries() / name / "uid.info", uid);
    write_file(dictionaries() / name / "version.info", std::to_string(kInstalledVersion));
  }
  // In the rules these tests build, a literal backslash-n sits inside a body, a real newline
  // starts the next rule, and @name serves a file from the server's folder.
  void serve(const std::string& rules) { server_->set_rules(rules); }
  // One service row: uid, a date later than the installed version, and a download address on this
  // server.
  std::string row_line(const std::string& uid, const std::string& path) {
    return uid + "|2030-01-01 00:00:00|" + server_->url(path);
  }

  std::string status() {
    return find_as<platform::ui::TextField>("updateStatus")->text();
  }
  // Clicks "update now" and waits until the query has ended.
  void update_now() {
    Dictionary prefs;
    pane_->loadPrefs(prefs);
    auto* button = find_as<platform::ui::Button>("updateNow");
    ASSERT_TRUE(click("updateNow"));
    // Checked before the loop runs, so the click itself must disable the button.
    EXPECT_FALSE(button->is_enabled());
    // The query has ended either when the button comes back (a status and no rows) or when the
    // update sheet is up, since the button stays disabled while the sheet is shown.
    ASSERT_TRUE(run_until([&] {
      return button->is_enabled() || (window(kPanel) != nullptr && window(kPanel)->is_sheet());
    }));
  }
  platform::ui::View* row_view(const std::string& identifier) { return find_in(kPanel, identifier); }
  std::string row_status() {
    auto* field = dynamic_cast<platform::ui::TextField*>(row_view("rowStatus0"));
    return field != nullptr ? field->text() : "<none>";
  }
  bool row_finished() {
    auto* bar = dynamic_cast<platform::ui::ProgressIndicator*>(row_view("rowProgress0"));
    // A hidden bar is how these tests tell that the worker is done with a row.
    return bar != nullptr && bar->is_hidden();
  }
  bool quit_and_wait() {
    if (!click_in(kPanel, "quitUpdates")) return false;
    // False if the quit button isn't in the sheet; otherwise waits until the sheet is dismissed.
    return run_until([&] { return !window(kPanel)->is_sheet(); });
  }

  // One row whose body arrives a piece every 200 ms, shown in the update sheet.
  void start_slow_download() {
    install("words.scel", "1234");
    write_file(server_->folder() / "new.scel", cell_dict_bytes(cell_dict("1234", 2000)));
    serve(std::string(kQueryPath) + " length " + row_line("1234", "/d/1234.scel") + "\\n\n" +
          "/d/1234.scel slow 200 @new.scel\n");
    update_now();
    // An assertion here only ends this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(window(kPanel) != nullptr && window(kPanel)->is_sheet());
  }

  // Whether "update now" was drawn usable in the window's last picture: its entry among the
  // views its state file lists.
  std::optional<bool> drawn_enabled() {
    std::error_code error;
    const std::optional<fs::path> file = window_->state_path(error);
    if (!file) return std::nullopt;
    auto state = platform::plist::read_file(*file, error);
    // Depth-first walk with an explicit stack from the top-level views entry; the first view named
    // updateNow decides, and a missing state file, an unreadable plist, an absent view or an
    // absent enabled key all give nullopt.
    std::vector<const Value*> pending;
    if (state && state->as_dictionary()) pending.push_back(state->as_dictionary()->find("views"));
    while (!pending.empty()) {
      const Value* next = pending.back();
      pending.pop_back();
      const Dictionary* view = next != nullptr ? next->as_dictionary() : nullptr;
      if (view == nullptr) continue;
      const Value* name = view->find("identifier");
      if (name != nullptr && name->string_value() == "updateNow") {
        const Value* enabled = view->find("enabled");
        return enabled != nullptr ? enabled->bool_value() : std::nullopt;
      }
      if (const Value* subviews = view->find("subviews"); subviews && subviews->as_array()) {
        for (const Value& each : *subviews->as_array()) pending.push_back(&each);
      }
    }
    return std::nullopt;
  }

  std::unique_ptr<kep_httpd::TestHttpServer> server_;
};

TEST_F(UpdateNowTest, TheQueryEndsInTheStatusOfWhatTheServiceSaid) {
  install("words.scel", "1234");
  struct Case {
    std::string rules;
    std::string status;
  };
  // In order: an empty body, a body of just a line end, a page that isn't row data, and a row
  // dated the same as the installed version, which is not offered for update.
  const std::vector<Case> cases = {
      {std::string(kQueryPath) + " length", "No cell dictionary to update."},
      {std::string(kQueryPath) + " length \\n", "Every dictionary is up to date."},
      {std::string(kQueryPath) + " length <HTML><TITLE>portal</TITLE></HTML>",
       "The update service could not be asked."},
      {std::string(kQueryPath) + " length 1234|2010-01-01 08:00:00|http://127.0.0.1:9/x.scel\\n",
       "Every dictionary is up to date."},
  };
  for (const Case& c : cases) {
    serve(c.rules);
    update_now();
    EXPECT_EQ(status(), c.status) << c.rules;
    // None of these cases has rows to offer, so no sheet may be up.
    EXPECT_TRUE(window(kPanel) == nullptr || !window(kPanel)->is_sheet()) << c.rules;
  }
  // Each query asked for the installed uid after the uid 4, as the service expects.
  const auto requests = server_->requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_NE(requests.front().find(std::string(kQueryPath) + "?id=4|id=1234"), std::string::npos)
      << requests.front();
  EXPECT_NE(requests.front().find("KEP_UPDATER"), std::string::npos);
}

TEST_F(UpdateNowTest, UpdateNowIsDrawnUsableAgainWhenARunEnds) {
  install("words.scel", "1234");
  // A query that finds nothing.
  serve(std::string(kQueryPath) + " length \\n");
  update_now();
  // Read only after settle, since drawn_enabled looks at the window's saved picture rather than
  // the live button.
  settle();
  EXPECT_EQ(drawn_enabled(), std::optional<bool>(true));
  // A run with a row, quit once the row failed.
  serve(std::string(kQueryPath) + " length " + row_line("1234", "/d/1234.scel") + "\\n\n" +
        "/d/1234.scel length 1234567\n");
  update_now();
  // While the update sheet is up the button is drawn unusable.
  EXPECT_EQ(drawn_enabled(), std::optional<bool>(false));
  ASSERT_TRUE(run_until([&] { return row_finished(); }));
  ASSERT_TRUE(quit_and_wait());
  settle();
  EXPECT_EQ(drawn_enabled(), std::optional<bool>(true));
}

TEST_F(UpdateNowTest, ARowStoppedWhileItWaitsKeepsSayingStopped) {
  install("words.scel", "1234");
  install("more.scel", "5678");
  write_file(server_->folder() / "new.scel", cell_dict_bytes(cell_dict("1234", 2000)));
  serve(std::string(kQueryPath) + " length " + row_line("1234", "/d/1234.scel") + "\\n" +
        row_line("5678", "/d/5678.scel") + "\\n\n" + "/d/1234.scel slow 200 @new.scel\n" +
        "/d/5678.scel length @new.scel\n");
  update_now();
  ASSERT_TRUE(window(kPanel) != nullptr && window(kPanel)->is_sheet());
  auto* first = dynamic_cast<platform::ui::ProgressIndicator*>(row_view("rowProgress0"));
  // Bytes on row 0 mean the worker is busy there, so row 1 is still waiting when its stop is
  // clicked.
  ASSERT_TRUE(run_until([&] { return first->double_value() > 0; }));
  // The second row is stopped while it waits; then the first, so the worker reaches it.
  ASSERT_TRUE(click_in(kPanel, "rowStop1"));
  ASSERT_TRUE(click_in(kPanel, "rowStop0"));
  auto* second = dynamic_cast<platform::ui::TextField*>(row_view("rowStatus1"));
  ASSERT_NE(second, nullptr);
  // The worker has passed the row once its bar is hidden.
  ASSERT_TRUE(run_until([&] {
    auto* bar = dynamic_cast<platform::ui::ProgressIndicator*>(row_view("rowProgress1"));
    return bar != nullptr && bar->is_hidden();
  }));
  settle();
  // Read after settle, so a later status the worker might write would show here.
  EXPECT_EQ(second->text(), "Stopped.");
  EXPECT_EQ(row_status(), "Stopped.");
  // Nothing was fetched for it.
  for (const std::string& request : server_->requests()) {
    EXPECT_EQ(request.find("/d/5678.scel"), std::string::npos) << request;
  }
  // Neither row left a staging folder beside the installed ones.
  EXPECT_EQ(names_in(dictionaries()), (std::vector<std::string>{"more.scel", "words.scel"}));
  ASSERT_TRUE(quit_and_wait());
}

TEST_F(UpdateNowTest, ASevenByteDownloadFailsTheRowAndHidesItsBar) {
  install("words.scel", "1234");
  serve(std::string(kQueryPath) + " length " + row_line("1234", "/d/1234.scel") + "\\n\n" +
        "/d/1234.scel length 1234567\n");
  update_now();
  ASSERT_NE(window(kPanel), nullptr);
  ASSERT_TRUE(window(kPanel)->is_sheet());
  // The row title comes from the installed folder's USER line.
  EXPECT_EQ(dynamic_cast<platform::ui::TextField*>(row_view("rowTitle0"))->text(), "Old words");
  ASSERT_TRUE(run_until([&] { return row_finished(); }));
  // The seven-byte body fails the row, and no staging folder is left for it.
  EXPECT_EQ(row_status(), "The download failed.");
  EXPECT_FALSE(fs::exists(dictionaries() / "__new__words.scel"));
  // The counter is made before the sheet is quit; one notification is expected on quit even though
  // the row failed.
  PostCounter posts(loop_, "DARUZ_DICT_UPDATED", "IMKKEP");
  ASSERT_TRUE(quit_and_wait());
  ASSERT_TRUE(run_until([&] { return posts.count() == 1; }));
  // Afterwards the pane's own status is empty and the button usable again.
  EXPECT_EQ(status(), "");
  EXPECT_TRUE(find_as<platform::ui::Button>("updateNow")->is_enabled());
}

TEST_F(UpdateNowTest, ARowWhoseRebuildFailsSaysItFailedAndWhyWhole) {
  install("words.scel", "1234");
  const std::string whole = cell_dict_bytes(cell_dict("1234", 3000));
  write_file(server_->folder() / "new.scel", whole);
  // The header whole, the words cut short: the download passes, the rebuild fails.
  write_file(server_->folder() / "broken.scel", whole.substr(0, whole.size() - 1000));
  const struct {
    const char* path;
    bool lock_held;  // by another builder, as the background updater holds it
    const char* why;
  } cases[] = {
      {"/d/broken.scel", false, "Read the cell dictionary failed"},
      {"/d/new.scel", true, "Another import or update is building this dictionary now."},
  };
  const fs::path lock_file = dictionaries() / ".words.scel";
  for (const auto& c : cases) {
    serve(std::string(kQueryPath) + " length " + row_line("1234", c.path) + "\\n\n" +
          "/d/broken.scel length @broken.scel\n/d/new.scel length @new.scel\n");
    int builder = -1;
    if (c.lock_held) {
      // The test takes the exclusive lock on the dictionary's lock file itself, without blocking,
      // so the pane's rebuild finds it held.
      builder = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_EQ(::flock(builder, LOCK_EX | LOCK_NB), 0);
    }
    update_now();
    ASSERT_TRUE(window(kPanel) != nullptr && window(kPanel)->is_sheet()) << c.path;
    ASSERT_TRUE(run_until([&] { return row_finished(); })) << c.path;
    settle();
    // Not the rebuild's last progress ("Reading the words..."): that it failed, and why.
    const std::string status = row_status();
    // rfind at position 0 tests for the prefix.
    EXPECT_EQ(status.rfind("Not updated: ", 0), 0u) << status;
    EXPECT_NE(status.find(c.why), std::string::npos) << status;
    panekit_test::expect_texts_whole(*window(kPanel), c.path, /*whole_texts=*/true);
    // Only the lock file the test made stays beside the installed folder; neither case leaves a
    // staging folder.
    const std::vector<std::string> left =
        c.lock_held ? std::vector<std::string>{".words.scel", "words.scel"} : std::vector<std::string>{"words.scel"};
    EXPECT_EQ(names_in(dictionaries()), left);
    // Closing the descriptor drops the lock, and removing the file restores the folder before the
    // next case.
    if (builder >= 0) {
      ::close(builder);
      fs::remove(lock_file);
    }
    ASSERT_TRUE(quit_and_wait()) << c.path;
  }
}

TEST_F(UpdateNowTest, StopDuringASlowDownloadAbortsTheRowAndStagesNothing) {
  ASSERT_NO_FATAL_FAILURE(start_slow_download());
  // Stopped once the body has begun to arrive.
  auto* bar = dynamic_cast<platform::ui::ProgressIndicator*>(row_view("rowProgress0"));
  // Stopped only once the bar is determinate with some progress, so the stop lands while the body
  // is arriving.
  ASSERT_TRUE(run_until([&] { return !bar->is_indeterminate() && bar->double_value() > 0; }));
  ASSERT_TRUE(click_in(kPanel, "rowStop0"));
  ASSERT_TRUE(run_until([&] { return row_finished(); }));
  EXPECT_EQ(row_status(), "Stopped.");
  const auto names = names_in(dictionaries());
  // No staging folder is left after the stop.
  EXPECT_EQ(names, std::vector<std::string>{"words.scel"});
  ASSERT_TRUE(quit_and_wait());
}

TEST_F(UpdateNowTest, ASuccessfulRowLeavesACompleteStagingFolderAndNoLock) {
  install("words.scel", "1234");
  // Snapshot of the installed folder, compared after the run to show it was left byte for byte.
  const auto installed = tree_of(dictionaries() / "words.scel");
  write_file(server_->folder() / "new.scel", cell_dict_bytes(cell_dict("1234", 300, "New words")));
  serve(std::string(kQueryPath) + " length " + row_line("1234", "/d/1234.scel") + "\\n\n" +
        "/d/1234.scel length @new.scel\n");
  update_now();
  ASSERT_TRUE(window(kPanel) != nullptr && window(kPanel)->is_sheet());
  ASSERT_TRUE(run_until([&] { return row_finished(); }));
  const fs::path staged = dictionaries() / "__new__words.scel";
  // The new dictionary is staged under the __new__ prefix with its uid, the lock file is gone, and
  // the installed folder is unchanged.
  EXPECT_TRUE(fs::exists(staged / "dict.info"));
  EXPECT_EQ(read_file(staged / "uid.info"), "1234");
  EXPECT_FALSE(fs::exists(dictionaries() / ".words.scel"));
  EXPECT_EQ(tree_of(dictionaries() / "words.scel"), installed);
  PostCounter posts(loop_, "DARUZ_DICT_UPDATED", "IMKKEP");
  ASSERT_TRUE(quit_and_wait());
  // Quitting the sheet posts the update notification once.
  ASSERT_TRUE(run_until([&] { return posts.count() == 1; }));
}

TEST_F(UpdateNowTest, ClosingTheWindowDuringADownloadStopsTheRun) {
  ASSERT_NO_FATAL_FAILURE(start_slow_download());
  auto* bar = dynamic_cast<platform::ui::ProgressIndicator*>(row_view("rowProgress0"));
  ASSERT_TRUE(run_until([&] { return bar->double_value() > 0; }));
  // Destroying the window stops the run; the folder is checked with no loop run in between, so no
  // staging folder may exist once reset returns.
  window_.reset();
  EXPECT_EQ(names_in(dictionaries()), std::vector<std::string>{"words.scel"});
}

}  // namespace
}  // namespace dictpane_test
