/*
 * Tests the converter client calls QAConvertChinese and QASendDataToServer. Each test runs against
 * a local port service in a private runtime directory, and the service picks its reply by the
 * request text. A converter reply must be three digits, a colon and text. Code 000 gives the
 * text's byte count, a malformed reply or an error code gives -5, an absent service gives -2 and
 * missing arguments give -1. The generic send call reports the reply itself, keeping "no reply"
 * apart from "empty reply".
 */
#include "services/ccclient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>

#include "base/imelog.h"
#include "platform/testing/eventually.h"
#include "platform/testing/scoped_value.h"
#include "platform/tests/runtime_test_support.h"

namespace {

using namespace std::chrono_literals;
using platform::testing_support::kRaisedTimeout;
using platform::testing_support::kRaisedTimeoutMs;
using platform::testing_support::PortServerThread;
using platform::testing_support::PrivateRuntimeDir;
using platform::testing_support::returns_before;
using platform::testing_support::ScopedValue;

// A stand-in converter service whose reply is chosen by the request text.
std::optional<std::string> canned_reply(std::int32_t id, std::string_view payload) {
  // Only the 000 replies with a colon are well formed. "none" sends no reply at all, while
  // "nothing" sends an empty one.
  static const std::map<std::string, std::optional<std::string>, std::less<>> replies = {
      {"ok", std::string("000:好")},
      {"empty", std::string("000:")},
      {"error", std::string("002:Create string object for input data failed!")},
      {"none", std::nullopt},
      {"short", std::string("00")},
      {"no-separator", std::string("000")},
      {"wrong-separator", std::string("000-好")},
      {"not-digits", std::string("0a0:text")},
      {"nothing", std::string()},
  };
  // Any message id other than the conversion request gets no reply.
  if (id != QA_MSG_CONVERT_CHINESE) return std::nullopt;
  auto it = replies.find(payload);
  return it == replies.end() ? std::nullopt : it->second;
}

class ConverterClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // TearDown clears the hook again so other tests log normally.
    ime_log_func = [](const char*) {};  // the failures below are expected; keep them quiet
  }
  void TearDown() override { ime_log_func = nullptr; }
};

TEST_F(ConverterClientTest, RepliesAreCheckedBeforeTheyAreRead) {
  PrivateRuntimeDir runtime;
  PortServerThread service("KEPCCServerPort", canned_reply);
  ASSERT_FALSE(service.error()) << service.error().message();
  struct Case {
    const char* request;
    int result;
    const char* out;  // expected out text; nullptr: left as it was
  };
  // "ok" returns 3, the UTF-8 byte count of 好. On every failure `out` keeps "before".
  const Case cases[] = {
      {"ok", 3, "好"},         {"empty", 0, ""},        {"error", -5, nullptr},
      {"none", -5, nullptr},   {"short", -5, nullptr},  {"no-separator", -5, nullptr},
      {"not-digits", -5, nullptr}, {"nothing", -5, nullptr}, {"wrong-separator", -5, nullptr},
  };
  for (const Case& c : cases) {
    std::string out = "before";
    EXPECT_EQ(QAConvertChinese(c.request, std::strlen(c.request), &out), c.result) << c.request;
    EXPECT_EQ(out, c.out ? c.out : "before") << c.request;
  }
}

TEST_F(ConverterClientTest, NoReplyAndEmptyReplyStayApartInTheGenericRequest) {
  PrivateRuntimeDir runtime;
  PortServerThread service("KEPCCServerPort", canned_reply);
  ASSERT_FALSE(service.error());
  // Starts as "stale" so each call must overwrite it. A missing reply leaves nullopt, an empty
  // reply leaves "", and both calls return 0.
  std::optional<std::string> reply = std::string("stale");
  EXPECT_EQ(QASendDataToServer("KEPCCServerPort", QA_MSG_CONVERT_CHINESE, "none", &reply), 0);
  EXPECT_FALSE(reply);
  EXPECT_EQ(QASendDataToServer("KEPCCServerPort", QA_MSG_CONVERT_CHINESE, "nothing", &reply), 0);
  EXPECT_EQ(reply, std::optional<std::string>(""));
}

TEST_F(ConverterClientTest, ServiceNotRunningFailsAtOnce) {
  PrivateRuntimeDir runtime;
  std::string out = "before";
  std::optional<std::string> reply;
  // Either call waiting for the missing service would take the whole time-out.
  ScopedValue raised(ime_converter_timeout_ms, kRaisedTimeoutMs);
  int converted = 0;
  int sent = 0;
  EXPECT_TRUE(returns_before(kRaisedTimeout, [&] {
    converted = QAConvertChinese("头", 3, &out);
    sent = QASendDataToServer("KEPCCServerPort", 100, "x", &reply, kRaisedTimeout);
  })) << "a call waited for the missing service";
  EXPECT_EQ(converted, -2);
  EXPECT_EQ(sent, -2);
  EXPECT_EQ(out, "before");
  // A null port name is refused with -2 as well.
  EXPECT_EQ(QASendDataToServer(nullptr, 100, "x", &reply), -2);
}

TEST_F(ConverterClientTest, MissingArgumentsAreRefused) {
  std::string out;
  // These return -1 without any service or runtime directory set up.
  EXPECT_EQ(QAConvertChinese(nullptr, 3, &out), -1);
  EXPECT_EQ(QAConvertChinese("头", 3, nullptr), -1);
}

}  // namespace
