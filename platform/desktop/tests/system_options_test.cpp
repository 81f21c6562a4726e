// The options the front ends serve the system with, from what the display says.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/desktop/system_options.h"
#include "platform/files.h"
#include "platform/imk/missing_server.h"
#include "platform/testing/scoped_env.h"

namespace platform::imk {
namespace {

using ::testing::Contains;
using ::testing::Not;
using ::testing::StartsWith;

TEST(SystemOptionsTest, TheDisplaysScreensPlaceTheCaretAndTravelInTheServersEnvironment) {
  // This process's own value must not stand in for the display's.
  platform::testing_support::ScopedEnv screens_unset("KEP_SCREENS", std::nullopt);
  struct Case {
    std::optional<std::string> screens;
    bool reachable;
    double screen_height;
  };
  const Case cases[] = {
      {"0,0,1280,800", true, 800},
      {"0,0,1920,1080;1920,0,1280,1024", true, 1080},
      {"0,0,1920,1080,0,0,1920,1050", false, 1080},
      {"not screens", true, 900},  // malformed: the default screen
      {std::nullopt, false, 900},  // no display: the default screen
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.screens.value_or("none"));
    const DesktopOptions options = desktop_options_for(test.screens, test.reachable);
    EXPECT_EQ(options.screen_height, test.screen_height);
    EXPECT_EQ(options.candidate_lists, !test.reachable);
    EXPECT_THAT(options.server_environment, Contains("KEP_ROOT=" + files::root().string()));
    if (test.screens) {
      EXPECT_THAT(options.server_environment, Contains("KEP_SCREENS=" + *test.screens));
    } else {
      EXPECT_THAT(options.server_environment, Not(Contains(StartsWith("KEP_SCREENS="))));
    }
    EXPECT_EQ(options.server_log, server_log_path());
    // The system's server, which serves the connection by this name.
    EXPECT_EQ(options.connection_name, "KEPInputConnectionName");
    EXPECT_EQ(options.server_bundle_identifier, "com.corvana.inputmethod.IMKKEP");
  }
}

}  // namespace
}  // namespace platform::imk
