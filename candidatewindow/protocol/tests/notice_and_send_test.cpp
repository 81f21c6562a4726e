/*
 * Tests the notice reader against a table of payloads, and the writer by reading each written
 * notice back. It also tests SendMessageToIM against an absent server and a live local port. The
 * SendToIM fixture points KEP_RUNTIME_DIR at a fresh temporary folder and resets the server
 * process id before and after each test, so no test sees another's state.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "candidatewindow/protocol/message_ids.h"
#include "candidatewindow/protocol/notice_message.h"
#include "candidatewindow/protocol/send_to_im.h"
#include "platform/ports.h"
#include "platform/runloop.h"

namespace kepcandidate {
namespace {

TEST(NoticeReader, Table) {
  struct Case {
    std::string payload;
    bool shown;
    std::string name;
    std::string text;
  };
  // The last two cases probe the size bound: "n:" plus kMaxNoticeBytes - 2 bytes is exactly
  // kMaxNoticeBytes and is accepted, and one byte more is rejected.
  const std::vector<Case> cases = {
      {"Dictionary:updated", true, "Dictionary", "updated"},
      {":only text", true, "", "only text"},
      // The text may hold ':' (an application's path); the name ends at the first.
      {"a:b:c", true, "a", "b:c"},
      {"Silent Mode:/Apps/My:App.app enter silent mode.", true, "Silent Mode", "/Apps/My:App.app enter silent mode."},
      {"a::", true, "a", ":"},
      {"trailing:", false, "", ""},
      {"no colon", false, "", ""},
      {"", false, "", ""},
      {"bad\xff:utf8", false, "", ""},
      {"n:" + std::string(kMaxNoticeBytes - 2, 'x'), true, "n", std::string(kMaxNoticeBytes - 2, 'x')},
      {"n:" + std::string(kMaxNoticeBytes - 1, 'x'), false, "", ""},
  };
  for (const Case& c : cases) {
    std::optional<Notice> notice = readNotice(c.payload);
    // The payload is cut to 20 characters in the failure message to keep the long cases readable.
    ASSERT_EQ(notice.has_value(), c.shown) << c.payload.substr(0, 20);
    if (notice) {
      EXPECT_EQ(notice->name, c.name);
      EXPECT_EQ(notice->text, c.text);
    }
  }
}

TEST(NoticeWriter, WhatIsWrittenIsReadBackAsItWasMeant) {
  struct Case {
    std::string name;
    std::string text;
    std::size_t max_bytes;
    std::optional<std::string> payload;
  };
  const std::string chinese = "中文";  // three bytes a character
  const std::vector<Case> cases = {
      {"Silent Mode", "/Apps/My:App.app enter silent mode.", kMaxNoticeBytes,
       "Silent Mode:/Apps/My:App.app enter silent mode."},
      {"", "text", kMaxNoticeBytes, ":text"},
      {"a:b", "text", kMaxNoticeBytes, std::nullopt},  // the name would end at its own ':'
      {"name", "", kMaxNoticeBytes, std::nullopt},
      {"name", "bad\xff", kMaxNoticeBytes, std::nullopt},
      // Cut at a character boundary: "n:" and three of the four characters fit in 12 bytes.
      {"n", chinese + chinese, 12, "n:" + chinese + "中"},
      {"eleven-long", "x", 12, std::nullopt},  // no room left for any text
  };
  // Checks each written payload, then reads it back.
  for (const Case& c : cases) {
    const std::optional<std::string> payload = writeNotice(c.name, c.text, c.max_bytes);
    EXPECT_EQ(payload, c.payload) << c.name << "/" << c.text;
    if (!payload) continue;
    const std::optional<Notice> notice = readNotice(*payload);
    ASSERT_TRUE(notice) << *payload;
    EXPECT_EQ(notice->name, c.name);
    // The writer may cut the text, so the text read back only has to be a prefix of the input;
    // compare(...) == 0 tests that.
    EXPECT_EQ(c.text.compare(0, notice->text.size(), notice->text), 0) << notice->text;
  }
}

class SendToIM : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX in place, so `folder` then holds the path it created.
    char folder[] = "/tmp/kep-send-im.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    runtime_ = folder;
    setenv("KEP_RUNTIME_DIR", runtime_.c_str(), 1);
    // Process id 0 means no server can be addressed.
    setServerProcessId(0);
  }
  void TearDown() override {
    setServerProcessId(0);
    std::error_code ignored;
    // The error_code overload reports failure instead of throwing.
    std::filesystem::remove_all(runtime_, ignored);
  }
  std::string runtime_;
};

TEST_F(SendToIM, NoServerToAddressBeforeAProcessId) {
  // Zero and negative ids give no port name; a positive id is appended in decimal.
  EXPECT_FALSE(serverPortName(0));
  EXPECT_FALSE(serverPortName(-3));
  EXPECT_EQ(serverPortName(77), "com.corvana.inputmethod.kep.imkcandishow.77");
  // No valid process id gives -1. An id with nobody listening gives -2, as the next test shows. A
  // delivered message gives 0.
  EXPECT_EQ(SendMessageToIM(kKEPSUpdateStatus, "x"), -1);
  setServerProcessId(-12);
  EXPECT_EQ(SendMessageToIM(kKEPSUpdateStatus, "x"), -1);
}

TEST_F(SendToIM, AbsentServerFailsAndAServingOneGetsTheRequest) {
  // Uses this process's own id, so the port name is valid but nothing serves it yet.
  setServerProcessId(static_cast<std::int32_t>(getpid()));
  EXPECT_EQ(SendMessageToIM(kKEPSUpdateStatus, "x"), -2);

  platform::RunLoop loop;
  std::vector<std::pair<std::int32_t, std::string>> received;
  std::error_code error;
  // The handler records the message, stops the loop and sends no reply.
  auto port = platform::ports::LocalPort::create(
      *serverPortName(getpid()),
      [&](std::int32_t id, std::string_view data) -> std::optional<std::string> {
        received.emplace_back(id, std::string(data));
        loop.stop();
        return std::nullopt;
      },
      loop, error);
  ASSERT_TRUE(port) << error.message();
  EXPECT_EQ(SendMessageToIM(kKEPSVModeMatched, "payload"), 0);
  // Waits at most five seconds; the handler's stop ends the wait earlier.
  loop.run_for(std::chrono::seconds(5));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].first, kKEPSVModeMatched);
  EXPECT_EQ(received[0].second, "payload");
}

}  // namespace
}  // namespace kepcandidate
