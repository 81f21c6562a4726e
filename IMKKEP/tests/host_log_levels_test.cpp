// Which engine lines reach the server's log: errors whatever the debug switch says, the rest
// only with the switch on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreSource/base/imelog.h"
#include "IMKKEP/base/server_log.h"
#include "IMKKEP/base/server_state.h"
#include "IMKKEP/engine/KEPConvertEngine.h"

namespace {

// A function-local static, so the sink lambda, which captures nothing, can still reach the lines
// it collects.
std::vector<std::string>& collected() {
  static std::vector<std::string> lines;
  return lines;
}

class ServerLogLevelsTest : public ::testing::Test {
 protected:
  // Saves the log function, the debug level and the server's log_flag, then routes engine lines
  // through MyLogFunc into collected(). TearDown puts back all three values and removes the sink,
  // so other tests see the globals unchanged.
  void SetUp() override {
    collected().clear();
    saved_func_ = ime_log_func;
    saved_level_ = ime_debug_level;
    saved_flag_ = imkkep::gServer.log_flag;
    ime_log_func = imkkep::MyLogFunc;
    ime_debug_level = 1;
    imkkep::set_log_sink([](const char* line) { collected().emplace_back(line); });
  }
  void TearDown() override {
    imkkep::set_log_sink(nullptr);
    ime_log_func = saved_func_;
    ime_debug_level = saved_level_;
    imkkep::gServer.log_flag = saved_flag_;
  }

  ime_log_func_t saved_func_ = nullptr;
  int saved_level_ = 0;
  int saved_flag_ = 0;
};

TEST_F(ServerLogLevelsTest, EngineErrorsAreAlwaysLoggedTheRestOnlyWithTheSwitch) {
  // Each case pairs an engine log level and a log_flag value with whether a line reaches the sink.
  // Errors pass with log_flag 0 or 1, while debug and info lines pass only with 1.
  struct Case {
    int level;
    int switch_on;
    bool logged;
  } cases[] = {
      {IME_LOG_ERROR, 0, true},  {IME_LOG_ERROR, 1, true}, {IME_LOG_DEBUG, 0, false},
      {IME_LOG_DEBUG, 1, true},  {IME_LOG_INFO, 0, false}, {IME_LOG_INFO, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " switch " << c.switch_on);
    collected().clear();
    imkkep::gServer.log_flag = c.switch_on;
    // imelog fills the "%s" from its argument. The test then looks for "|" followed by the
    // formatted message, whatever precedes it in the line.
    imelog(c.level, "udb_store.cpp", 43, "Write udb.lib failed![%s]", "/home/u/udb.lib: File too large");
    if (c.logged) {
      ASSERT_EQ(collected().size(), 1u);
      EXPECT_NE(collected()[0].find("|Write udb.lib failed![/home/u/udb.lib: File too large]"), std::string::npos)
          << collected()[0];
    } else {
      EXPECT_TRUE(collected().empty());
    }
  }
}

// With log_flag 0, only the first of the six lines is expected to reach the sink. "ERRORS|" does
// not end the word at the bar, "INFO|ERROR|" and "DEBUG|...|ERROR|" have ERROR after the start,
// and "" and the bare "ERROR" have no bar.
TEST_F(ServerLogLevelsTest, OnlyTheErrorPrefixMarksAnError) {
  imkkep::gServer.log_flag = 0;
  for (const char* line : {"ERROR|x.cpp|1|kept", "ERRORS|x.cpp|1|not an error", "INFO|ERROR|1|no",
                           "DEBUG|x.cpp|1|ERROR|no", "", "ERROR"}) {
    imkkep::MyLogFunc(line);
  }
  EXPECT_EQ(collected(), std::vector<std::string>{"ERROR|x.cpp|1|kept"});
  EXPECT_TRUE(ime_log_line_is_error("ERROR|"));
  // A null line counts as no error.
  EXPECT_FALSE(ime_log_line_is_error(nullptr));
}

}  // namespace
