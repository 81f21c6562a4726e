// The printf-style log the programs share: one formatted line a call, to the installed sink or
// to standard error behind the log's prefix, cut at the limit on a character boundary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/formatted_log.h"

namespace platform {
namespace {

constexpr std::size_t kMax = FormattedLog::kLineMax;

TEST(FormattedLogTest, WritesTheFormattedLineToStandardErrorBehindThePrefix) {
  FormattedLog log("tool: ");
  testing::internal::CaptureStderr();
  log("Load %s failed (%d).", "han.db", 2);
  log("100%% done");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "tool: Load han.db failed (2).\ntool: 100% done\n");
}

TEST(FormattedLogTest, TheProgramPrefixNamesTheRunningProgram) {
  EXPECT_EQ(FormattedLog::program_prefix(), std::string(program_invocation_short_name) + ": ");
}

TEST(FormattedLogTest, AnInstalledSinkTakesTheLinesWithoutThePrefixUntilItIsReplaced) {
  FormattedLog log("tool: ");
  std::vector<std::string> first;
  std::vector<std::string> second;
  EXPECT_FALSE(log.exchange_sink([&](const std::string& line) { first.push_back(line); }));
  log("one %d", 1);
  LogSinkSlot::Sink replaced = log.exchange_sink([&](const std::string& line) { second.push_back(line); });
  log("two");
  ASSERT_TRUE(replaced);
  replaced("by hand");
  EXPECT_EQ(first, (std::vector<std::string>{"one 1", "by hand"}));
  EXPECT_EQ(second, (std::vector<std::string>{"two"}));

  EXPECT_TRUE(log.exchange_sink(nullptr));
  testing::internal::CaptureStderr();
  log("three");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "tool: three\n");
  EXPECT_EQ(second.size(), 1u);
}

TEST(FormattedLogTest, ALongLineIsCutAtTheLimitNeverInsideACharacter) {
  const std::string han = "\xE6\xB1\x89";  // one three-byte character
  struct Case {
    const char* name;
    std::string text;
    std::string logged;
  } cases[] = {
      {"at the limit", std::string(kMax, 'a'), std::string(kMax, 'a')},
      {"one byte over", std::string(kMax + 1, 'a'), std::string(kMax, 'a')},
      {"far over", std::string(3 * kMax, 'a'), std::string(kMax, 'a')},
      {"a character across the limit", std::string(kMax - 1, 'a') + han, std::string(kMax - 1, 'a')},
      {"a character ending at the limit", std::string(kMax - 3, 'a') + han + "b",
       std::string(kMax - 3, 'a') + han},
      // Bytes that are no UTF-8 at all are not stepped back over: the line keeps its length.
      {"no UTF-8", std::string(kMax + 10, '\x80'), std::string(kMax, '\x80')},
  };
  FormattedLog log("");
  std::vector<std::string> lines;
  log.exchange_sink([&](const std::string& line) { lines.push_back(line); });
  for (const Case& c : cases) {
    lines.clear();
    log("%s", c.text.c_str());
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_EQ(lines[0].size(), c.logged.size()) << c.name;
    EXPECT_EQ(lines[0], c.logged) << c.name;
  }
}

}  // namespace
}  // namespace platform
