// The desktop session says in its log when its server goes away and when none can be started,
// once for each event, not at every key.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/desktop/desktop_log.h"
#include "platform/desktop/tests/desktop_test_support.h"
#include "platform/tests/test_support.h"

namespace platform::imk {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Clock = DesktopSession::Clock;

class DesktopLogTest : public ::testing::Test {
 protected:
  DesktopLogTest() {
    previous_ = desktop_log().exchange_sink([this](const std::string& line) {
      lines_.push_back(line);
    });
  }
  ~DesktopLogTest() override { desktop_log().exchange_sink(std::move(previous_)); }

  platform::testing_support::PrivateRuntimeDir runtime_;
  testing_support::CallLog log_;
  testing_support::RecordingMethod method_{log_};
  testing_support::RecordingSink sink_;
  std::vector<std::string> lines_;
  LogSinkSlot::Sink previous_;
};

bool press(DesktopSession& session, char letter, Clock::time_point now) {
  return session.key_event(static_cast<unsigned char>(letter), letter, 0, false, now);
}

TEST_F(DesktopLogTest, AServerGoneAndNoServerToStartAreEachSaidOnce) {
  auto server = std::make_unique<testing_support::ServerThread>(
      testing_support::kTestConnectionName, method_);
  ASSERT_FALSE(server->error());
  DesktopOptions options = testing_support::test_options();
  options.server_bundle_identifier = "com.example.absent";
  DesktopSession session(options, sink_);
  const Clock::time_point now = Clock::now();
  session.focus_in("ctx", "editor", now);
  EXPECT_TRUE(press(session, 'w', now));
  EXPECT_THAT(lines_, IsEmpty());

  server.reset();
  // The held composition asks for a new server at once: there is none to start.
  session.serve_pending(now);
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_THAT(lines_[0], HasSubstr("the server of editor went away"));
  EXPECT_THAT(lines_[1], HasSubstr("no bundle com.example.absent"));

  // Each key and tick looks for a server to start again; the log has said it.
  for (int key = 0; key < 3; ++key) {
    press(session, 'o', now);
    session.tick(now + std::chrono::milliseconds(100 * key));
  }
  EXPECT_EQ(lines_.size(), 2u);
}

std::string file_text(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A front end's lines go beside the server's in its log file, made with its folders when
// missing and again when removed, each line whole behind the front end's name.
TEST(DesktopLogFileTest, LinesAreAppendedToTheServersLogFile) {
  platform::testing_support::TempDir folder;
  const std::filesystem::path file = folder.path() / "state" / "kep" / "IMKKEP.log";
  log_to_file(file, "kep-ibus");
  desktop_log()("the server of %s went away", "gedit");
  EXPECT_EQ(file_text(file), "kep-ibus: the server of gedit went away\n");
  EXPECT_EQ(std::filesystem::status(file.parent_path()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);

  std::ofstream(file, std::ios::app) << "IMKKEP: a line of the server\n";
  desktop_log()("second");
  EXPECT_EQ(file_text(file),
            "kep-ibus: the server of gedit went away\nIMKKEP: a line of the server\n"
            "kep-ibus: second\n");

  std::filesystem::remove(file);
  desktop_log()("third");
  EXPECT_EQ(file_text(file), "kep-ibus: third\n");
  desktop_log().exchange_sink({});
}

}  // namespace
}  // namespace platform::imk
