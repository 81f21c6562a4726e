#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "CoreSource/base/config.h"
#include "CoreSource/tests/engine_test_support.h"
#include "IMKKEP/app/KEPFirstKeyHold.h"
#include "IMKKEP/base/server_state.h"
#include "IMKKEP/companions/KEPCompanions.h"
#include "IMKKEP/tests/companions_fixture.h"
#include "IMKKEP/tests/keyroad_fixture.h"
#include "platform/plist.h"
#include "platform/runloop.h"

namespace {

using namespace std::chrono_literals;
using Names = std::vector<std::string>;

// Both updaters wanted, no program started (the recorder stands in for the launcher).
class FirstKeyHold : public ::testing::Test {
 protected:
  void SetUp() override {
    companions_test::clear();
    settings_.set("AutoUpdate", platform::plist::Value(true));
    settings_.set("DaruzDictAutoUpdate", platform::plist::Value(true));
    saved_ = kIMEConfigureDictionary;
    kIMEConfigureDictionary = &settings_;
  }
  void TearDown() override {
    imkkep::KEPSetCompanionLoop(nullptr);
    imkkep::gServer.key_answered = nullptr;
    kIMEConfigureDictionary = saved_;
    companions_test::clear();
  }

  // What start-up and an activation ask for.
  static void ask_both() {
    imkkep::KEPCheckCellDictUpdater(/*at_startup=*/false);
    imkkep::KEPLaunchSoftwareUpdater();
  }

  // Runs the loop until `count` launches were recorded, at most 10 s.
  void run_until_launched(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (companions_test::launches().size() < count && std::chrono::steady_clock::now() < deadline) {
      loop_.run_for(10ms);
    }
  }

  engine_test::TempDir runtime_;
  engine_test::ScopedEnv runtime_env_{"KEP_RUNTIME_DIR", runtime_.path().string()};
  platform::plist::Dictionary settings_;
  const platform::plist::Dictionary* saved_ = nullptr;
  platform::RunLoop loop_;
};

TEST_F(FirstKeyHold, ChecksWaitForTheFirstKeysAnswerThenRunFromTheLoopAsPosted) {
  imkkep::KEPFirstKeyHold hold(loop_, 10min);
  ask_both();
  loop_.run_for(50ms);
  EXPECT_TRUE(companions_test::launches().empty()) << "started before any key";
  EXPECT_FALSE(hold.released());

  // The key's answer is written while the loop serves it; the checks follow in that turn.
  ASSERT_TRUE(imkkep::gServer.key_answered);
  imkkep::gServer.key_answered();
  EXPECT_TRUE(companions_test::launches().empty()) << "started before the answer went back";
  run_until_launched(2);
  EXPECT_EQ(companions_test::launched_names(), (Names{"KepCellDictUpdater", "KEPUpdater"}));
  EXPECT_TRUE(hold.released());
  EXPECT_FALSE(imkkep::gServer.key_answered) << "later keys are not told to anybody";

  // Released, a check is no longer held: the loop runs it once it is free.
  imkkep::KEPLaunchSoftwareUpdater();
  run_until_launched(3);
  EXPECT_EQ(companions_test::launched_names(), (Names{"KepCellDictUpdater", "KEPUpdater", "KEPUpdater"}));
}

TEST_F(FirstKeyHold, WithoutAKeyTheChecksRunOnceTheLongestWaitIsOver) {
  imkkep::KEPFirstKeyHold hold(loop_, 30ms);
  ask_both();
  ask_both();  // asked again before it ran: once
  run_until_launched(2);
  loop_.run_for(50ms);
  EXPECT_EQ(companions_test::launched_names(), (Names{"KepCellDictUpdater", "KEPUpdater"}));
  EXPECT_TRUE(hold.released());
}

TEST_F(FirstKeyHold, EndedBeforeItLetGoItDropsWhatItHeld) {
  for (bool key_answered : {false, true}) {
    {
      imkkep::KEPFirstKeyHold hold(loop_, 10min);
      ask_both();
      if (key_answered) imkkep::gServer.key_answered();  // its release waits for the loop's turn
    }
    EXPECT_FALSE(imkkep::gServer.key_answered);
    loop_.run_for(50ms);
    EXPECT_TRUE(companions_test::launches().empty()) << key_answered;
  }
  // No loop: a check runs at once.
  imkkep::KEPLaunchSoftwareUpdater();
  EXPECT_EQ(companions_test::launched_names(), (Names{"KEPUpdater"}));
}

class KeyAnsweredHook : public keyroad_test::KeyRoadTest {};

// The controllers tell of every key event they were asked about.
TEST_F(KeyAnsweredHook, EveryKeyEventIsToldOnceAnswered) {
  int told = 0;
  imkkep::gServer.key_answered = [&] { ++told; };
  keyroad_test::FakeClient client;
  imkkep::KEPInputController& controller = open(client);
  const std::vector<bool> answers = type(controller, client, "ni<space>");
  imkkep::gServer.key_answered = nullptr;
  EXPECT_EQ(told, static_cast<int>(answers.size()));
  EXPECT_EQ(answers.size(), 3u);
}

}  // namespace
