// A display host attached: every write and the window's end reach it, states say the window is
// on the screen, and modal dialogs wait for their user instead of taking their default.
#include "platform/ui/display_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/ui/alert.h"
#include "platform/ui/dialog_log.h"
#include "platform/ui/dialog_run.h"
#include "platform/ui/display_host_install.h"
#include "platform/ui/open_panel.h"
#include "platform/ui/tests/view_test_support.h"
#include "platform/ui/tests/window_test_support.h"

namespace platform::ui {
namespace {

using namespace std::chrono_literals;
using test_support::read_state_file;
using test_support::RenderDir;

// Logs each call: "written NAME WxH" (the picture's size), "written NAME state" (no picture),
// "gone NAME".
class RecordingHost : public DisplayHost {
 public:
  explicit RecordingHost(std::vector<std::string>& log) : log_(log) {}
  // The picture size is reported as a string, so the tests can tell picture writes from state-only
  // writes.
  void window_written(Window& window, const gfx::Surface* picture) override {
    log_.push_back("written " + window.name() + " " +
                   (picture ? std::to_string(picture->width()) + "x" +
                                  std::to_string(picture->height())
                            : std::string("state")));
  }
  void window_gone(Window& window) override { log_.push_back("gone " + window.name()); }

 private:
  std::vector<std::string>& log_;
};

// keep_dialog_line is a free function, so the lines it receives are kept in this namespace-level
// vector. SetUp and each case clear it.
std::vector<std::string> dialog_lines;
void keep_dialog_line(std::string_view line) { dialog_lines.emplace_back(line); }

class DisplayHostTest : public testing::Test {
 protected:
  // Each test gets a fresh RecordingHost logging into calls_. TearDown removes it so later tests
  // run headless again.
  void SetUp() override {
    install_display_host(std::make_unique<RecordingHost>(calls_));
    dialog_lines.clear();
    set_dialog_log_sink(keep_dialog_line);
  }
  void TearDown() override {
    set_dialog_log_sink(nullptr);
    // Every other test of the program runs headless.
    install_display_host(nullptr);
  }

  RenderDir render_;
  std::vector<std::string> calls_;
  RunLoop loop_;
  WindowRegistry registry_;
};

TEST_F(DisplayHostTest, EveryWriteAndTheEndReachTheHost) {
  {
    // Width 30.5 produces a picture 31 pixels wide, as the expected log shows.
    Window window("TestProgram", "panel", Rect{10, 20, 30.5, 40});
    window.order_front();
    std::error_code error;
    ASSERT_TRUE(window.display(error)) << error.message();
    EXPECT_EQ(test_support::bool_at(read_state_file(render_.file("panel.state")), "onScreen"), true);
    window.set_title("changed");
    // The title change causes a state-only write, and the following display_if_needed writes the
    // picture.
    ASSERT_TRUE(window.display_state_if_needed(error)) << error.message();
    ASSERT_TRUE(window.display_if_needed(error)) << error.message();
    // A second display_if_needed with no change still succeeds, and nothing new is logged.
    EXPECT_TRUE(window.display_if_needed(error)) << "nothing changed: nothing written or shown";
    window.order_out();
    // After order_out the display writes only the state, now saying onScreen is false.
    ASSERT_TRUE(window.display(error)) << error.message();
    EXPECT_EQ(test_support::bool_at(read_state_file(render_.file("panel.state")), "onScreen"), false);
  }
  // "gone panel" comes from the window's destruction at the end of the inner block, after all its
  // writes.
  EXPECT_EQ(calls_, (std::vector<std::string>{"written panel 31x40", "written panel state",
                                              "written panel 31x40", "written panel state",
                                              "gone panel"}));
}

TEST_F(DisplayHostTest, TheScreenShowsAWindowWhoseFilesCannotBeWritten) {
  // A relative render directory makes display fail, but the host still receives the picture, so
  // the window appears on screen anyway.
  testing_support::ScopedEnv relative("KEP_RENDER_DIR", "not/absolute");
  Window window("TestProgram", "panel", Rect{0, 0, 8, 8});
  window.order_front();
  std::error_code error;
  EXPECT_FALSE(window.display(error));
  EXPECT_EQ(calls_, std::vector<std::string>{"written panel 8x8"});
}

TEST_F(DisplayHostTest, AModalAlertWaitsForItsUser) {
  Alert alert(registry_, loop_, "TestProgram");
  alert.set_message_text("Restore the defaults?");
  alert.add_button("BUTTON_YES", "Yes");
  alert.add_button("BUTTON_NO", "No");
  struct Case {
    const char* what;
    std::string command;  // performed on the loop while the alert waits
    int code;
    std::string logged;
  };
  const Case cases[] = {
      {"a click", "click alert BUTTON_NO", kAlertFirstButtonReturn + 1,
       "alert \"Restore the defaults?\" answered BUTTON_NO by a click"},
      {"an answer", "answer alert BUTTON_NO", kAlertFirstButtonReturn + 1,
       "alert \"Restore the defaults?\" answered BUTTON_NO by an answer"},
      {"Return", "key alert \r", kAlertFirstButtonReturn,
       "alert \"Restore the defaults?\" answered BUTTON_YES by the keyboard"},
  };
  // Each case reuses the same alert. The code is kAlertFirstButtonReturn plus the button's index,
  // so BUTTON_NO gives +1 and Return picks the first button.
  for (const Case& c : cases) {
    dialog_lines.clear();
    std::string reply;
    // Queued before the run: it comes while the alert already waits, shown and key.
    loop_.perform([&] {
      EXPECT_TRUE(alert.is_running() && alert.is_visible() && alert.is_key()) << c.what;
      reply = registry_.perform(c.command);
    });
    EXPECT_EQ(alert.run_modal(), c.code) << c.what;
    EXPECT_EQ(reply, "ok") << c.what;
    EXPECT_EQ(dialog_lines, std::vector<std::string>{c.logged}) << c.what;
    // After the answer the alert is hidden, ready for the next case's run.
    EXPECT_FALSE(alert.is_visible()) << c.what;
  }
}

TEST_F(DisplayHostTest, AStopOfTheLoopEndsTheWaitByDefaultAndReachesTheOuterRun) {
  Alert alert(registry_, loop_, "TestProgram");
  alert.add_button("BUTTON_YES", "Yes");
  loop_.perform([&] { loop_.stop(); });  // as the power-off handler stops the program's loop
  // The stop ends the wait with the first button, as if the user had taken the default.
  EXPECT_EQ(alert.run_modal(), kAlertFirstButtonReturn);
  EXPECT_EQ(dialog_lines, std::vector<std::string>{"alert \"alert\" answered by default: BUTTON_YES"});
  // run_for returning true shows that the stop reached the outer run as well.
  EXPECT_TRUE(loop_.run_for(10s)) << "the stop is passed on to the loop's outer run";
}

TEST_F(DisplayHostTest, AModalOpenPanelWaitsForItsUser) {
  OpenPanel panel(registry_, loop_, "TestProgram");
  std::string reply;
  loop_.perform([&] { reply = registry_.perform("click open-panel cancel"); });
  // Cancel makes run_modal return kPanelCancelReturn. The log line names a click as the way the
  // panel was answered.
  EXPECT_EQ(panel.run_modal(), kPanelCancelReturn);
  EXPECT_EQ(reply, "ok");
  ASSERT_EQ(dialog_lines.size(), 1u);
  EXPECT_NE(dialog_lines[0].find("by a click"), std::string::npos) << dialog_lines[0];
}

TEST_F(DisplayHostTest, WhileAModalRunWaitsItsDialogIsTheOneTheDisplayFeeds) {
  Alert alert(registry_, loop_, "TestProgram");
  alert.add_button("BUTTON_YES", "Yes");
  const Window* waiting = nullptr;
  loop_.perform([&] {
    // Captured while run_modal waits, it must be the alert itself. Before and after the run it is
    // null.
    waiting = DialogRun::waiting_dialog();
    registry_.perform("click alert BUTTON_YES");
  });
  EXPECT_EQ(DialogRun::waiting_dialog(), nullptr);
  EXPECT_EQ(alert.run_modal(), kAlertFirstButtonReturn);
  EXPECT_EQ(waiting, &alert);
  EXPECT_EQ(DialogRun::waiting_dialog(), nullptr) << "the run ended";
}

TEST_F(DisplayHostTest, ALostDisplayEndsTheWaitByDefaultAndTheProgramGoesOnHeadless) {
  // What the host found again logs; it outlives every window here.
  std::vector<std::string> again;
  Alert alert(registry_, loop_, "TestProgram");
  alert.add_button("BUTTON_YES", "Yes");
  int reattached = 0;
  // The reattacher fails on its first call and succeeds on its second, installing a new host that
  // logs into again.
  set_display_reattacher([&] {
    ++reattached;
    if (reattached < 2) return false;  // not back yet at the first look
    install_display_host(std::make_unique<RecordingHost>(again));
    return true;
  });
  // As the host does at Xlib's I/O error: dropped from the loop.
  loop_.perform([] { drop_lost_display_host(); });
  EXPECT_EQ(alert.run_modal(), kAlertFirstButtonReturn);
  EXPECT_EQ(dialog_lines, std::vector<std::string>{"alert \"alert\" answered by default: BUTTON_YES"});
  EXPECT_EQ(display_host(), nullptr);
  // A false return from run_for shows the loop was not stopped by the lost display.
  EXPECT_FALSE(loop_.run_for(10ms)) << "a lost display stops nothing but the wait";

  // Hidden windows do not look for the display; each window shown does, until it is back.
  Window window("TestProgram", "shown", {0, 0, 20, 10}, kTitledWindowMask);
  // The window is not yet ordered front, so displaying it does not call the reattacher.
  window.display_reporting_errors();
  EXPECT_EQ(reattached, 0);
  window.order_front();
  window.display_reporting_errors();
  // The first look fails, so the host stays null and the window is still displayed headless.
  EXPECT_EQ(reattached, 1);
  EXPECT_EQ(display_host(), nullptr);
  // Marking the window dirty gives the next display something to write. On the second look the
  // host comes back and receives this picture.
  window.set_needs_display();
  window.display_reporting_errors();
  EXPECT_EQ(reattached, 2);
  ASSERT_NE(display_host(), nullptr);
  EXPECT_EQ(again, std::vector<std::string>{"written shown 20x10"});
  // Resetting the reattacher keeps it from running, and from capturing the dead reattached
  // counter, in later tests.
  set_display_reattacher(nullptr);
}

TEST(HeadlessWindowTest, WithoutADisplayTheStateSaysNothingOfAScreen) {
  ASSERT_EQ(display_host(), nullptr);
  RenderDir render;
  Window window("TestProgram", "panel", Rect{0, 0, 8, 8});
  window.order_front();
  std::error_code error;
  ASSERT_TRUE(window.display(error)) << error.message();
  // With no host installed the state has no onScreen entry at all, rather than a false one.
  EXPECT_EQ(read_state_file(render.file("panel.state")).find("onScreen"), nullptr);
}

}  // namespace
}  // namespace platform::ui
