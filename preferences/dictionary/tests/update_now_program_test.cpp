// "Update now" in the preferences program as a user runs it: a query to a service that accepts
// and never answers is stopped when the window closes, and the program ends at once instead of
// waiting for the query's time-out.
#include "platform/ui/user_defaults.h"
#include "preferences/host/tests/staged_program.h"
#include "platform/testing/http_test_server.h"

namespace dictpane_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using preferences::testing_support::StagedProgramTest;

class UpdateNowProgramTest : public StagedProgramTest {
 protected:
  // The program's own user default names the service.
  void use_service(const std::string& address) {
    auto defaults = platform::ui::UserDefaults::at(
        home_ / "Library/Preferences/com.corvana.inputmethod.IMKKEPPreferences.plist");
    defaults.set("KEPCellDictUpdateURL", platform::plist::Value(address));
    std::error_code error;
    ASSERT_TRUE(defaults.synchronize(error)) << error.message();
  }
  void install_cell_dictionary() {
    const fs::path folder = home_ / "Library/KEP/Dictionary/words.scel";
    fs::create_directories(folder);
    std::error_code error;
    ASSERT_TRUE(platform::files::write_atomic(folder / "dict.info", "USER Words\nTOTAL_COUNT 2\n", error));
    ASSERT_TRUE(platform::files::write_atomic(folder / "uid.info", "1234", error));
    ASSERT_TRUE(platform::files::write_atomic(folder / "version.info", "1262304000", error));
  }
};

TEST_F(UpdateNowProgramTest, ClosingTheWindowDuringAQueryThatNeverEndsEndsTheProgram) {
  kep_httpd::TestHttpServer server("/dict/upt_cell_dict.php never\n");
  add_staged_panes();
  install_cell_dictionary();
  use_service(server.url(""));
  const pid_t pid = launch();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(wait_for_state("visible", "1"));
  ASSERT_EQ(control("click Preferences Dictionary"), "ok");
  ASSERT_TRUE(wait_for_state("title", "Dictionary"));
  ASSERT_EQ(control("click Preferences updateNow"), "ok");
  // The service has the question and keeps it.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (server.requests().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_FALSE(server.requests().empty());
  ASSERT_EQ(control("close Preferences"), "ok");
  // The query's own bound is five minutes; the program ends well within the wait.
  EXPECT_EQ(exit_status(pid), 0);
}

}  // namespace
}  // namespace dictpane_test
