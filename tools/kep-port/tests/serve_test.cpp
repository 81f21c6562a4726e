/*
 * Tests payload printing and the serve command. The serve tests run the program at
 * KEP_PORT_PROGRAM as a child process, each inside a private runtime folder, with its standard
 * output (and, when asked, its standard error) sent to files. The tests poll the output file until
 * the server announces itself, talk to it through RemotePort, then signal the child and compare
 * everything it printed. A second server started on a port that is already held must exit 1 and
 * name the process holding it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "payload_text.h"
#include "platform/ports.h"
#include "platform/tests/runtime_test_support.h"

extern char** environ;

namespace kep_port {
namespace {

using namespace std::chrono_literals;

// The expected texts show the rules. Control bytes and DEL are escaped as \n or \xNN, valid UTF-8
// passes through, and each byte of a cut or invalid sequence is escaped on its own. A backslash is
// doubled. An XML property list prints as its text without the final line end, with \x01 shown as
// '|'.
TEST(PayloadTextTest, PayloadsPrintOnOneLineOrAsTheirXml) {
  const std::pair<std::string, std::string> cases[] = {
      {"hello", "hello"},
      {"", ""},
      {"a\nb\x01\x7f", "a\\nb\\x01\\x7f"},
      {"中文 ok", "中文 ok"},
      {"cut \xe4\xb8 and \xff", "cut \\xe4\\xb8 and \\xff"},
      {"back\\slash", "back\\\\slash"},
      {"<?xml version=\"1.0\"?>\n<plist><dict>\n\t<string>\x01你\x01好</string>\n</dict></plist>\n",
       "<?xml version=\"1.0\"?>\n<plist><dict>\n\t<string>|你|好</string>\n</dict></plist>"},
  };
  for (const auto& [payload, shown] : cases) {
    EXPECT_EQ(payload_text(payload), shown) << payload;
  }
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Runs `kep-port serve` with its output (and its errors, when `errors` is given) in a file.
pid_t start_serving(const std::string& port, const std::filesystem::path& output,
                    const std::filesystem::path& errors = {}) {
  // The opens take effect only in the child, which gets its output file on descriptor 1 and, when
  // given, its error file on descriptor 2, each created with mode 0600 and truncated.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  if (!errors.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  }
  std::string program = KEP_PORT_PROGRAM;
  std::vector<char*> argv = {program.data(), const_cast<char*>("serve"),
                             const_cast<char*>(port.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // A failed spawn gives -1, which the callers' ASSERT_GT(pid, 0) catches.
  return rc == 0 ? pid : -1;
}

bool wait_for_text(const std::filesystem::path& file, const std::string& text) {
  // Polls every 20 ms for up to 10 s and returns false once the deadline passes without the text.
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (read_file(file).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

TEST(ServeTest, PrintsEveryMessageAnswersNoneAndEndsOnSignals) {
  // SIGTERM reaches the server through the loop's power-off callback and SIGINT through the
  // interrupt pipe. Both must end it with exit status 0 and output that is complete.
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    platform::testing_support::PrivateRuntimeDir runtime;
    auto output = runtime.path() / "served.txt";
    pid_t pid = start_serving("WatchedPort", output);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_for_text(output, "serving WatchedPort\n")) << read_file(output);

    std::error_code error;
    auto remote = platform::ports::RemotePort::open("WatchedPort", error);
    ASSERT_TRUE(remote) << error.message();
    // Since the server's handler returns no answer, success comes with empty reply data.
    auto reply = remote->send(100, "first\nline", 2s, 2s);
    EXPECT_EQ(reply.status, platform::ports::SendStatus::Success);
    EXPECT_FALSE(reply.data);
    // Printed and flushed before the answer went out, so it is in the file already.
    EXPECT_NE(read_file(output).find("id 100\nfirst\\nline\n"), std::string::npos)
        << read_file(output);
    // An empty payload prints as an empty line after "id -7". This send's result is not checked
    // here; the final comparison of the output file covers it.
    remote->send(-7, "", 2s, 2s);

    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A normal exit with status 0 shows that the signal stopped the loop rather than killing the
    // process by its default action.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_file(output),
              "serving WatchedPort\nid 100\nfirst\\nline\nid -7\n\n");
  }
}

// A port has one server: a second kep-port is refused and names the one that serves it, so a
// person knows which process to start after or to stop.
TEST(ServeTest, ASecondServerIsRefusedNamingTheHolder) {
  platform::testing_support::PrivateRuntimeDir runtime;
  const auto first_output = runtime.path() / "first.txt";
  const pid_t first = start_serving("HeldPort", first_output);
  ASSERT_GT(first, 0);
  ASSERT_TRUE(wait_for_text(first_output, "serving HeldPort\n")) << read_file(first_output);

  const auto errors = runtime.path() / "second-errors.txt";
  const pid_t second = start_serving("HeldPort", runtime.path() / "second.txt", errors);
  ASSERT_GT(second, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(second, &status, 0), second);
  // The refused server exits 1, and its message must carry the first server's pid as
  // describe_holder reports it.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(read_file(errors).find("cannot serve \"HeldPort\": kep-port (pid " +
                                   std::to_string(first) + ") serves it"),
            std::string::npos)
      << read_file(errors);

  ::kill(first, SIGTERM);
  // Reaps the first server so no child outlives the test.
  ASSERT_EQ(::waitpid(first, &status, 0), first);
}

}  // namespace
}  // namespace kep_port
