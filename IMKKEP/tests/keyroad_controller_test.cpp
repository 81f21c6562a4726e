// A controller's life: activation makes it the one the server and the engine serve,
// deactivation and destruction stop that, and the framework's composition calls and the
// recovery after a failed key leave the client and the conversation in order.
#include "keyroad_fixture.h"

#include "CoreSource/record/engine_globals.h"
#include "IMKKEP/controller/KEPActiveInputArea.h"

namespace keyroad_test {
namespace {

using imkkep::gServerRun;

// A controller counts as active only when both the server's session and the engine's current
// conversation point at it.
bool active(const imkkep::KEPInputController& controller) {
  return gServerRun.active_session == &controller &&
         ime_match.current_convs == controller.conversation();
}

// The fake's word width decides active_arch: 64 gives 0x1000007, while 32 leaves bit 0x1000000
// clear but the value nonzero. Opening the second controller takes activation from the first.
TEST_F(KeyRoadTest, ActivationNamesTheClientAndItsWordWidth) {
  FakeClient wide(64);
  wide.info_.application_path = "/Applications/Wide.app";
  imkkep::KEPInputController& first = open(wide);
  EXPECT_TRUE(active(first));
  EXPECT_EQ(imkkep::gServerRun.current_process_name, "/Applications/Wide.app");
  EXPECT_EQ(imkkep::gServerRun.active_arch, 0x1000007);

  FakeClient narrow(32);
  narrow.info_.application_path = "/Applications/Narrow.app";
  imkkep::KEPInputController& second = open(narrow);
  EXPECT_TRUE(active(second));
  EXPECT_EQ(imkkep::gServerRun.active_arch & 0x1000000, 0);
  EXPECT_NE(imkkep::gServerRun.active_arch, 0);
  // A fresh conversation starts with Chinese punctuation.
  EXPECT_EQ(second.conversation()->iflag, 0u);
  EXPECT_EQ(second.conversation()->full_width_punct, 1);
}

TEST_F(KeyRoadTest, TraditionalOutputIsTheDefaultOfAControllerOnlyAtItsFirstActivation) {
  // TraditionalOutput sets the conversation's mode bit only the first time a controller activates.
  set_setting("TraditionalOutput", true);
  FakeClient client;
  imkkep::KEPInputController& controller = open(client);
  EXPECT_NE(controller.conversation()->mode & IME_MODE_TRADITIONAL, 0u);
  // Once the user turned it off, a later activation of the same controller leaves it off.
  controller.conversation()->mode &= ~IME_MODE_TRADITIONAL;
  controller.deactivateServer(client, platform::imk::DeactivationReason::FocusMoved, {});
  controller.activateServer(client);
  EXPECT_EQ(controller.conversation()->mode & IME_MODE_TRADITIONAL, 0u);

  set_setting("TraditionalOutput", false);
  FakeClient other;
  // The setting is read from the fixture's dictionary, so turning it off before opening a new
  // controller leaves that controller's bit clear.
  EXPECT_EQ(open(other).conversation()->mode & IME_MODE_TRADITIONAL, 0u);
}

TEST_F(KeyRoadTest, ALeavingControllerIsNoLongerTheActiveOne) {
  FakeClient client;
  imkkep::KEPInputController& controller = open(client);
  // Deactivating clears both pointers that active() checks.
  controller.deactivateServer(client, platform::imk::DeactivationReason::FocusMoved, {});
  EXPECT_EQ(gServerRun.active_session, nullptr);
  EXPECT_EQ(ime_match.current_convs, nullptr);
  // Coming back is a new activation, not a repeat of the last one.
  controller.activateServer(client);
  EXPECT_TRUE(active(controller));

  // Clearing the vector destroys the controller, which must leave no active session, no current
  // conversation and no entry in convs_table.
  controllers_.clear();
  EXPECT_EQ(gServerRun.active_session, nullptr);
  EXPECT_EQ(ime_match.current_convs, nullptr);
  EXPECT_TRUE(imkkep::gServerRun.convs_table.empty());
}

TEST_F(KeyRoadTest, DestroyingAnotherControllerLeavesTheActiveOne) {
  FakeClient first_client;
  FakeClient second_client;
  open(first_client);
  imkkep::KEPInputController& second = open(second_client);
  // Destroying the first, inactive controller removes one entry and keeps the second one active.
  controllers_.erase(controllers_.begin());
  EXPECT_TRUE(active(second));
  EXPECT_EQ(imkkep::gServerRun.convs_table.size(), 1u);
}

TEST_F(KeyRoadTest, ComposedStringHandsOverTheTextAndEmptiesTheComposition) {
  FakeClient client;
  imkkep::KEPInputController& controller = open(client);
  EXPECT_EQ(controller.composedString(client), std::nullopt);
  type(controller, client, "zhongguo");
  EXPECT_EQ(controller.originalString(client), "zhongguo");
  // inoff counts the typed input: eight letters give 8, and handing over the composition resets it
  // to 0.
  EXPECT_EQ(controller.conversation()->inoff, 8);
  EXPECT_EQ(controller.composedString(client), "zhongguo");
  EXPECT_EQ(controller.conversation()->inoff, 0);
}

TEST_F(KeyRoadTest, CommitOnRequestInsertsTheComposition) {
  FakeClient client;
  imkkep::KEPInputController& controller = open(client);
  type(controller, client, "zhongguo");
  // A requested commit inserts the raw letters as typed.
  controller.commitComposition(client);
  EXPECT_EQ(client.inserted(), (std::vector<std::string>{"zhongguo"}));
  EXPECT_EQ(client.document(), "zhongguo");
  EXPECT_EQ(controller.conversation()->inoff, 0);
}

TEST_F(KeyRoadTest, RecoveryCommitsWhatWasTyped) {
  FakeClient client;
  imkkep::KEPInputController& controller = open(client);
  // A null controller and an empty composition both succeed without touching the client.
  EXPECT_EQ(imkkep::KEPSessionFix(nullptr), 0);
  EXPECT_EQ(imkkep::KEPSessionFix(&controller), 0);
  EXPECT_TRUE(client.inserts.empty());
  type(controller, client, "nihao");
  EXPECT_EQ(imkkep::KEPSessionFix(&controller), 0);
  EXPECT_EQ(client.document(), "nihao");
  EXPECT_EQ(controller.conversation()->inoff, 0);
}

TEST_F(KeyRoadTest, AKeyWhoseHandlingFailsIsNotHandled) {
  FakeClient client;
  imkkep::KEPInputController& controller = open(client);
  EXPECT_EQ(type(controller, client, "nihao"), std::vector<bool>(5, true));
  // The fake throws from its next insert, which the space triggers inside handleEvent. The
  // controller must catch it, log a line containing "Catch exception", answer not handled and
  // empty the composition.
  client.fail_next_insert = true;
  EXPECT_FALSE(controller.handleEvent(keys("<space>")[0], client));
  bool warned = false;
  for (const std::string& line : log_lines()) {
    warned = warned || line.find("Catch exception") != std::string::npos;
  }
  EXPECT_TRUE(warned);
  EXPECT_EQ(controller.conversation()->inoff, 0);
  // The controller goes on serving the client.
  EXPECT_EQ(type(controller, client, "zhongguo<space>"), std::vector<bool>(9, true));
  EXPECT_EQ(client.inserted().back(), "中国");
}

TEST_F(KeyRoadTest, OnlyUtf8ReachesTheClient) {
  FakeClient client;
  imkkep::KEPInputController& controller = open(client);
  // A character cut after its first two bytes, and GB18030 bytes.
  for (std::string_view bytes : {std::string_view("\xE4\xBD", 2), std::string_view("\xA1\xA1")}) {
    // Bytes that are not whole UTF-8 give -1 and never reach the client.
    EXPECT_EQ(imkkep::KEPSendStringToClient(&controller, bytes), -1);
  }
  EXPECT_TRUE(client.inserts.empty());
  EXPECT_EQ(imkkep::KEPSendStringToClient(&controller, "你"), 0);
  EXPECT_EQ(imkkep::KEPSendStringToClient(nullptr, "你"), -1);
  EXPECT_EQ(client.inserted(), (std::vector<std::string>{"你"}));
  // The text goes in with a replacement range of not_found and length 0, so the fake puts it over
  // the marked text or at the caret.
  EXPECT_EQ(client.inserts[0].replacement, (Range{client.not_found(), 0}));
}

TEST_F(KeyRoadTest, FullWidthSpaceIsTheIdeographicSpace) {
  set_setting("FullWidthSpace", true);
  FakeClient client;
  imkkep::KEPInputController& controller = open(client);
  EXPECT_EQ(type(controller, client, "<space>"), std::vector<bool>{true});
  // The space key inserts U+3000, which is three bytes in UTF-8.
  EXPECT_EQ(client.document(), "\u3000");
}

TEST_F(KeyRoadTest, NoKeyIsHandledWithoutTheEngine) {
  FakeClient client;
  imkkep::KEPInputController& controller = open(client);
  // Without an engine, every key is passed back unhandled and inProcessing stays false.
  imkkep::gServer.convert_engine = nullptr;
  EXPECT_EQ(type(controller, client, "ni"), std::vector<bool>(2, false));
  EXPECT_FALSE(controller.inProcessing);
}

TEST_F(KeyRoadTest, AClientWithoutUnicodeIsLeftAlone) {
  FakeClient client;
  client.info_.supports_unicode = false;
  imkkep::KEPInputController& controller = open(client);
  EXPECT_EQ(type(controller, client, "ni"), std::vector<bool>(2, false));
  // The setting takes effect without a new activation: the same controller now handles a
  // non-Unicode client's keys.
  set_setting("SupportNonUnicode", true);
  EXPECT_EQ(type(controller, client, "ni"), std::vector<bool>(2, true));
}

}  // namespace
}  // namespace keyroad_test
