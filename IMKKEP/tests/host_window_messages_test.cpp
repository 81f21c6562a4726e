// What the server sends to the candidate window, and its own port for the window's replies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

#include "candidatewindow/protocol/notice_message.h"
#include "CoreSource/base/config.h"
#include "CoreSource/record/engine_globals.h"
#include "CoreSource/start/config_reload.h"
#include "CoreSource/tests/engine_test_support.h"
#include "IMKKEP/companions/KEPMessageReceive.h"
#include "IMKKEP/base/server_state.h"
#include "IMKKEP/tests/host_window_fixture.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

namespace plist = platform::plist;
using host_test::FakeCandidateWindow;
using host_test::WindowMessage;

// Each test runs with the engine caches reset, the settings global pointing at the fixture's own
// empty dictionary, the mode at 0 and status updates allowed. TearDown restores the mode and the
// flag, and clears the settings pointer before the dictionary member is destroyed.
class WindowMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_test::reset_engine_caches();
    kIMEConfigureDictionary = &settings_;
    saved_mode_ = ime_settings.mode;
    ime_settings.mode = 0;
    // A flag of 1 lets KEPUpdateStatus send. The status test shows that with 0 it still returns 0
    // but sends nothing.
    imkkep::gServerRun.update_flag = 1;
  }
  void TearDown() override {
    kIMEConfigureDictionary = nullptr;
    ime_settings.mode = saved_mode_;
    imkkep::gServerRun.update_flag = 1;
    engine_test::reset_engine_caches();
  }

  platform::testing_support::PrivateRuntimeDir runtime_;
  // No bundle is installed under this root.
  engine_test::TempDir root_;
  // This is declared after root_ because members are built in declaration order and this one reads
  // root_'s path.
  engine_test::ScopedEnv root_env_{"KEP_ROOT", root_.path().string()};
  plist::Dictionary settings_;
  int saved_mode_ = 0;
};

// No FakeCandidateWindow exists here, so every sender finds nobody serving the window's port and
// must return -2. The name streamed with a failure tells which sender broke.
TEST_F(WindowMessagesTest, EverySendFailsQuietlyWhileNoWindowServes) {
  const std::vector<std::pair<const char*, std::function<int()>>> senders = {
      {"raw", [] { return imkkep::SendMessageToUI2(106, "x"); }},
      {"activate", [] { return imkkep::KEPSendActiveMessage(nullptr); }},
      {"notice", [] { return imkkep::PostGrowlNotification("Silent Mode", "text"); }},
      {"v-mode up", [] { return imkkep::KEPSendVModeUp(); }},
      {"v-mode down", [] { return imkkep::KEPSendVModeDown(); }},
      {"v-mode select", [] { return imkkep::KEPSendVModeSelect(); }},
      {"status", [] { return imkkep::KEPUpdateStatus(); }},
  };
  for (const auto& [name, send] : senders) EXPECT_EQ(send(), -2) << name;
}

TEST_F(WindowMessagesTest, TheWindowReceivesIdAndBytesAsSent) {
  FakeCandidateWindow window;
  ASSERT_TRUE(window.serving());
  // Messages reach the window in call order, and message(i) is the i-th one received. The raw
  // sender passes id 106 and its bytes untouched, while the select sender uses id 110 with an
  // empty payload.
  EXPECT_EQ(imkkep::SendMessageToUI2(106, "payload"), 0);
  EXPECT_EQ(imkkep::KEPSendVModeSelect(), 0);
  std::optional<WindowMessage> first = window.message(0);
  std::optional<WindowMessage> second = window.message(1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->id, 106);
  EXPECT_EQ(first->payload, "payload");
  EXPECT_EQ(second->id, 110);
  EXPECT_EQ(second->payload, "");
}

// Messages sent while an application's call is handled wait for its answer, then go in the
// order they were sent, once the outermost hold ends.
TEST_F(WindowMessagesTest, HeldMessagesGoInOrderWhenTheLastHoldEnds) {
  FakeCandidateWindow window;
  ASSERT_TRUE(window.serving());
  // Holds nest. This hold makes depth 1, so 106 waits. The next makes depth 2, so 108 waits. One
  // release leaves depth 1, so 110 still waits. The second release reaches 0 and sends 106, 108
  // and 110 in order. The extra release finds depth 0, so 109 goes out at once. Held sends still
  // return 0.
  imkkep::KEPHoldWindowMessages();
  EXPECT_EQ(imkkep::SendMessageToUI2(106, "page"), 0);
  imkkep::KEPHoldWindowMessages();
  EXPECT_EQ(imkkep::KEPSendVModeUp(), 0);
  imkkep::KEPReleaseWindowMessages();
  EXPECT_EQ(imkkep::KEPSendVModeSelect(), 0);
  imkkep::KEPReleaseWindowMessages();
  imkkep::KEPReleaseWindowMessages();  // one release too many changes nothing
  EXPECT_EQ(imkkep::KEPSendVModeDown(), 0);
  std::vector<std::int32_t> ids;
  for (int i = 0; i < 4; ++i) {
    std::optional<WindowMessage> message = window.message(i);
    ASSERT_TRUE(message) << i;
    ids.push_back(message->id);
  }
  EXPECT_EQ(ids, (std::vector<std::int32_t>{106, 108, 110, 109}));
  EXPECT_EQ(window.message(0)->payload, "page");
}

TEST_F(WindowMessagesTest, ANoticeIsCutToItsLimitAtACharacterBoundary) {
  FakeCandidateWindow window;
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "中";  // three bytes each; 2048 falls inside one
  ASSERT_EQ(imkkep::PostGrowlNotification("Silent Mode", text), 0);
  std::optional<WindowMessage> notice = window.message(0);
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->id, 107);
  std::string full = "Silent Mode:" + text;
  // The payload is "Silent Mode:" (12 bytes) plus the text. 12 + 3·678 = 2046 fits, and one more
  // character would make 2049, so the cut leaves 2046 bytes, within both bounds checked here.
  EXPECT_LE(notice->payload.size(), 2048u);
  EXPECT_GT(notice->payload.size(), 2045u) << "no more is cut than the character that straddles";
  EXPECT_TRUE(platform::text::is_valid_utf8(notice->payload));
  // The kept bytes must be a prefix of the full title-and-text string, so nothing is replaced or
  // reordered.
  EXPECT_EQ(full.compare(0, notice->payload.size(), notice->payload), 0);
}

TEST_F(WindowMessagesTest, ALocalizedNoticeFallsBackToItsDefaultText) {
  FakeCandidateWindow window;
  // No bundle is installed under the fixture's root, so the default text, which begins with a
  // space, is what follows the path.
  ASSERT_EQ(imkkep::PostGrowlLocalizedString("Silent Mode", "/usr/bin/app", "GO_SILENT_MODE",
                                             " enter silent mode."),
            0);
  std::optional<WindowMessage> notice = window.message(0);
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->payload, "Silent Mode:/usr/bin/app enter silent mode.");
}

TEST_F(WindowMessagesTest, ANoticeForAPathHoldingAColonIsOneTheWindowShows) {
  FakeCandidateWindow window;
  ASSERT_EQ(imkkep::PostGrowlLocalizedString("Silent Mode", "/opt/My:Editor/editor", "GO_SILENT_MODE",
                                             " enter silent mode."),
            0);
  std::optional<WindowMessage> sent = window.message(0);
  ASSERT_TRUE(sent);
  // The window's own reader must return the whole path, colon included, as part of the text, with
  // the title kept apart.
  const std::optional<kepcandidate::Notice> notice = kepcandidate::readNotice(sent->payload);
  ASSERT_TRUE(notice) << sent->payload;
  EXPECT_EQ(notice->name, "Silent Mode");
  EXPECT_EQ(notice->text, "/opt/My:Editor/editor enter silent mode.");
  // A title holding ':' would end early: nothing is sent.
  EXPECT_EQ(imkkep::PostGrowlNotification("Silent: Mode", "text"), -2);
  // The rejected notice queued nothing, so this one is the window's second message, at index 1.
  ASSERT_EQ(imkkep::PostGrowlNotification("Next", "one"), 0);
  std::optional<WindowMessage> next = window.message(1);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->payload, "Next:one");
}

TEST_F(WindowMessagesTest, StatusGoesOutOnlyWhileNotApplyingTheWindowsOwnChange) {
  FakeCandidateWindow window;
  // With the flag at 0 the call reports 0 but sends nothing; settled() below counts a single
  // message in all.
  imkkep::gServerRun.update_flag = 0;
  EXPECT_EQ(imkkep::KEPUpdateStatus(), 0);
  imkkep::gServerRun.update_flag = 1;
  ime_settings.mode = 1;
  EXPECT_EQ(imkkep::KEPUpdateStatus(), 0);
  std::optional<WindowMessage> status = window.message(0);
  ASSERT_TRUE(status);
  EXPECT_EQ(window.settled().size(), 1u) << "the first update was held back";
  EXPECT_EQ(status->id, 113);
  // The payload is a property list whose STATUS entry holds five named booleans. For mode 1 and
  // empty settings the test expects all of them false.
  std::optional<plist::Dictionary> payload = status->dictionary();
  ASSERT_TRUE(payload);
  const plist::Value* modes = payload->find("STATUS");
  ASSERT_TRUE(modes && modes->is_dictionary());
  plist::Dictionary expected;
  expected.set("FULL_WIDTH_PUNCT", false);
  expected.set("FULL_WIDTH_ROMAN", false);
  expected.set("ENGLISH", false);
  expected.set("PINYIN", false);  // double pinyin
  expected.set("TRADITIONAL", false);
  EXPECT_EQ(*modes->as_dictionary(), expected);
}

TEST_F(WindowMessagesTest, ActivationCarriesTheAppearanceAndTheServersProcess) {
  FakeCandidateWindow window;
  // A 600-byte font name shows the limit: FONT_NAME keeps only its first 511 bytes.
  std::string long_name(600, 'F');
  settings_.set("FontName", long_name);
  settings_.set("SkinPath", "/skins/blue");
  settings_.set("EnableDaruzSkin", true);
  settings_.set("SkinLayout", 1);
  // ALPHA is sent as a fraction of 100, so 80 gives 0.8.
  ime_candidate_alpha = 80;
  // Empty color strings make the message carry the defaults: "000000" for the foreground and
  // "ffffff" for the background.
  ime_settings.candidate_fcolor[0] = '\0';
  ime_settings.candidate_bcolor[0] = '\0';
  ASSERT_EQ(imkkep::KEPSendActiveMessage(nullptr), 0);
  std::optional<WindowMessage> sent = window.message(0);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->id, 100);
  std::optional<plist::Dictionary> payload = sent->dictionary();
  ASSERT_TRUE(payload);
  auto value = [&](const char* name) { return payload->find(name); };
  ASSERT_TRUE(value("PROCESS_ID") && value("ALPHA") && value("FONT_NAME") && value("SKIN"));
  EXPECT_EQ(value("PROCESS_ID")->integer_value(), getpid());
  EXPECT_NEAR(*value("ALPHA")->real_value(), 0.8, 1e-6);
  EXPECT_EQ(value("FONT_NAME")->string_value(), long_name.substr(0, 511));
  EXPECT_EQ(value("FOREGROUND_COLOR")->string_value(), "000000");
  EXPECT_EQ(value("BACKGROUND_COLOR")->string_value(), "ffffff");
  // With EnableDaruzSkin on, SCHEME_MODE is 2 and SKIN carries SkinPath.
  EXPECT_EQ(value("SCHEME_MODE")->integer_value(), 2);
  EXPECT_EQ(value("SKIN")->string_value(), "/skins/blue");
  EXPECT_FALSE(payload->contains("FORMAT_STRING"));
  EXPECT_TRUE(value("STATUS") && value("STATUS")->is_dictionary());

  // Turning the skin off in the same settings gives SCHEME_MODE 0 and leaves SKIN out of the next
  // activation message.
  settings_.set("EnableDaruzSkin", false);
  ASSERT_EQ(imkkep::KEPSendActiveMessage(nullptr), 0);
  std::optional<WindowMessage> plain = window.message(1);
  ASSERT_TRUE(plain);
  payload = plain->dictionary();
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->find("SCHEME_MODE")->integer_value(), 0);
  EXPECT_FALSE(payload->contains("SKIN"));
}

TEST_F(WindowMessagesTest, TheServersPortTakesTheWindowsMessagesWithoutAnswering) {
  platform::RunLoop loop;
  // This is declared after loop, so it is destroyed first: the port closes while the run loop it
  // serves on still exists.
  struct ClosePort {
    ~ClosePort() { imkkep::KEPCloseMessageReceiving(); }
  } close_before_loop_ends;
  ASSERT_EQ(imkkep::KEPInitializeMessageReceiving(loop), 0);
  // The port's name is a fixed prefix followed by the server's process id, and the window side
  // must build the same name to reach it.
  std::string name = "com.corvana.inputmethod.kep.imkcandishow." + std::to_string(getpid());

  std::vector<platform::ports::Reply> replies;
  std::thread window([&] {
    std::error_code error;
    std::optional<platform::ports::RemotePort> port = platform::ports::RemotePort::open(name, error);
    // If the port cannot be opened, the thread stops the loop at once. run_for then returns, and
    // the size check below fails with its message instead of waiting out 120 seconds.
    if (!port) {
      loop.stop();
      return;
    }
    // Each case is malformed or unknown: a status that is no property list, a cut-off property
    // list, id 256 with a number and with nothing, and id 999. The port must take every one of
    // them without an answer.
    const std::pair<std::int32_t, std::string> messages[] = {
        {113, "not a property list"}, {115, "<plist><dict><key>VALUE</key>"},
        {256, "12"}, {256, ""}, {999, "x"}};
    for (const auto& [id, data] : messages) {
      // Each send waits up to 20 seconds to go out and 20 for a reply. replies is read only after
      // join, so this thread is its only user while it runs.
      replies.push_back(port->send(id, data, std::chrono::seconds(20), std::chrono::seconds(20)));
    }
    loop.stop();
  });
  loop.run_for(std::chrono::seconds(120));  // the window thread stops it when done
  window.join();
  ASSERT_EQ(replies.size(), 5u) << "the port is served under the server's process id";
  for (const platform::ports::Reply& reply : replies) {
    EXPECT_EQ(reply.status, platform::ports::SendStatus::Success);
    EXPECT_FALSE(reply.data.has_value());
  }

  platform::RunLoop second;
  // The first port still holds the name, so a second registration fails with -1.
  EXPECT_EQ(imkkep::KEPInitializeMessageReceiving(second), -1) << "the name is taken";
}

}  // namespace
