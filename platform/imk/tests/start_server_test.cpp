// The client library starts the server from its bundle when nobody serves the name.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/bundle.h"
#include "platform/files.h"
#include "platform/imk/missing_server.h"
#include "platform/imk/tests/imk_test_support.h"
#include "platform/plist.h"
#include "platform/process.h"
#include "platform/runtime_dir.h"

namespace platform::imk {
namespace {

using namespace std::chrono_literals;
using testing_support::RecordingDocument;
namespace fs = std::filesystem;

// A root prefix holding one input-method bundle whose program is the test server.
class RootWithServerBundle {
 public:
  RootWithServerBundle() : env_("KEP_ROOT", root_.path().string()) {
    files::reset_root_cache();
    Bundle::reset_cache();
    fs::path contents = root_.path() / "Library/Input Methods/TestIM.app/Contents";
    fs::create_directories(contents / "MacOS");
    fs::copy_file(KEP_IMK_TEST_SERVER, contents / "MacOS" / "TestIMServer");
    plist::Dictionary info;
    info.set("CFBundleIdentifier", "com.example.test-im");
    info.set("CFBundleExecutable", "TestIMServer");
    std::error_code error;
    saved_ = plist::save_atomic(contents / "Info.plist", info, error);
  }
  ~RootWithServerBundle() {
    for (pid_t pid : servers()) {
      std::error_code error;
      process::send_signal(pid, SIGTERM, error);
      process::wait_for_exit(pid, 5s);
    }
    files::reset_root_cache();
    Bundle::reset_cache();
  }
  bool saved() const { return saved_; }

  // The test servers started from this root; other tests running at the same time start their
  // own from roots of their own.
  std::vector<pid_t> servers() const {
    std::vector<pid_t> inside;
    const std::string prefix = fs::weakly_canonical(root_.path()).string() + "/";
    for (pid_t pid : process::find_running("TestIMServer")) {
      std::error_code error;
      const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
      if (!error && exe.string().starts_with(prefix)) inside.push_back(pid);
    }
    return inside;
  }

 private:
  platform::testing_support::TempDir root_;
  platform::testing_support::ScopedEnv env_;
  bool saved_ = false;
};

TEST(StartServerTest, ANameNobodyServesStartsTheServerOfTheBundle) {
  platform::testing_support::PrivateRuntimeDir runtime;
  RootWithServerBundle root;
  ASSERT_TRUE(root.saved());

  std::error_code error;
  EXPECT_FALSE(Connection::connect(testing_support::kTestConnectionName,
                                   testing_support::terminal_info(), error));
  EXPECT_EQ(error, std::errc::connection_refused);

  Connection::Options options;
  options.start_server = true;
  options.server_bundle_identifier = "com.example.test-im";
  options.start_timeout = 10s;
  auto connection = Connection::connect(testing_support::kTestConnectionName,
                                        testing_support::terminal_info(), options, error);
  ASSERT_TRUE(connection) << error.message();
  RecordingDocument document;
  std::uint32_t context = connection->create_context(document);
  ASSERT_NE(context, 0u);
  EXPECT_EQ(connection->key_down(context, *key_for_character('a')), true);
  ASSERT_EQ(document.writes.size(), 1u);
  EXPECT_EQ(document.writes[0].text, "a");
  EXPECT_EQ(root.servers().size(), 1u);
}

// A caller that must not block (a desktop front end) starts the server and finds it later.
TEST(StartServerTest, AZeroStartTimeoutStartsTheServerWithoutWaitingForIt) {
  platform::testing_support::PrivateRuntimeDir runtime;
  RootWithServerBundle root;
  ASSERT_TRUE(root.saved());
  Connection::Options options;
  options.start_server = true;
  options.server_bundle_identifier = "com.example.test-im";
  options.start_timeout = 0ms;
  std::error_code error;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(Connection::connect(testing_support::kTestConnectionName,
                                   testing_support::terminal_info(), options, error));
  EXPECT_EQ(error, std::errc::operation_in_progress);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);

  std::unique_ptr<Connection> connection;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!connection && std::chrono::steady_clock::now() < deadline) {
    connection = Connection::connect(testing_support::kTestConnectionName,
                                     testing_support::terminal_info(), error);
    if (!connection) std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(connection) << error.message();
  EXPECT_EQ(root.servers().size(), 1u);
}

// A client that found its root beside itself, with KEP_ROOT unset, starts the server under that
// root: the server's program lies deep inside the root and could not find it from its own path.
TEST(StartServerTest, TheStartedServerRunsUnderTheClientsRoot) {
  platform::testing_support::PrivateRuntimeDir runtime;
  RootWithServerBundle root;
  ASSERT_TRUE(root.saved());
  const fs::path client_root = files::root();
  platform::testing_support::ScopedEnv unset_root("KEP_ROOT", std::nullopt);

  Connection::Options options;
  options.start_server = true;
  options.server_bundle_identifier = "com.example.test-im";
  options.start_timeout = 10s;
  std::error_code error;
  auto connection = Connection::connect(testing_support::kTestConnectionName,
                                        testing_support::terminal_info(), options, error);
  ASSERT_TRUE(connection) << error.message();
  const std::vector<pid_t> servers = root.servers();
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(process::environment_value(servers[0], "KEP_ROOT"),
            std::optional<std::string>(client_root.string()));
}

// Told that nobody serves the name, a person learns where the socket was looked for and which
// program to start, or that the root prefix holds no such server at all.
TEST(StartServerTest, TheMissingServerTextNamesTheRuntimeFolderAndTheProgramToStart) {
  platform::testing_support::PrivateRuntimeDir runtime;
  RootWithServerBundle root;
  ASSERT_TRUE(root.saved());
  std::error_code error;
  const std::optional<fs::path> folder = runtime::directory(error);
  ASSERT_TRUE(folder) << error.message();

  const std::optional<fs::path> program = server_program("com.example.test-im");
  ASSERT_TRUE(program);
  EXPECT_EQ(program->filename(), "TestIMServer");
  EXPECT_TRUE(fs::is_regular_file(*program));
  const std::string text = missing_server_text("SomeName", "com.example.test-im");
  EXPECT_NE(text.find("no input method serves \"SomeName\" in " + folder->string()),
            std::string::npos) << text;
  EXPECT_NE(text.find("start the server first: KEP_ROOT=\"" + files::root().string() + "\" \"" +
                      program->string() + "\" &"),
            std::string::npos)
      << text;

  EXPECT_FALSE(server_program("com.example.no-such-im"));
  const std::string without = missing_server_text("SomeName", "com.example.no-such-im");
  EXPECT_NE(without.find("no bundle com.example.no-such-im under the root prefix " +
                         files::root().string()), std::string::npos) << without;
  EXPECT_EQ(without.find("start the server"), std::string::npos) << without;
}

}  // namespace
}  // namespace platform::imk
