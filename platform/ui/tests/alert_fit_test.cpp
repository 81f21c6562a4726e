// Alerts show their texts whole: wrapped at their width, grown to show them up to the screen
// and scrolling beyond, with buttons as wide as their titles.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/tests/test_support.h"
#include "platform/ui/alert.h"
#include "platform/ui/clipped_views.h"
#include "platform/ui/controls.h"
#include "platform/ui/tests/view_test_support.h"
#include "platform/ui/tests/window_test_support.h"

namespace platform::ui {
namespace {

using test_support::described;
using test_support::read_state_file;
using test_support::RenderDir;

// 200 characters, as a cell dictionary deep in a user's folders may have.
const std::string kPath =
    "/home/a-user-with-a-rather-long-name/Library/KEP/Dictionary/Downloads/2024-spring/"
    "cell-dictionaries-from-the-shared-folder/place-names-of-the-southern-provinces-and-their-"
    "counties.scel";

// Joins `count` numbered paragraphs with single newlines, each well over a line long. For example,
// 3 gives two newlines and several wrapped lines at the alert's width.
std::string paragraphs(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (!text.empty()) text += "\n";
    text += "Paragraph " + std::to_string(i + 1) +
            ": the words it holds are removed from the user dictionary, and phrases learned "
            "from them are forgotten the next time the input method starts.";
  }
  return text;
}

// Holds one alert built on its own registry and loop. Its state and picture files land in render_.
class AlertFitTest : public testing::Test {
 protected:
  // Begins the alert (shown and displayed) with `message`, `informative` and buttons whose
  // titles are given, the first the default.
  void begin(const std::string& message, const std::string& informative,
             const std::vector<std::string>& titles = {"Remove", "Cancel"}) {
    alert_.set_message_text(message);
    alert_.set_informative_text(informative);
    for (std::size_t i = 0; i < titles.size(); ++i) {
      alert_.add_button("BUTTON_" + std::to_string(i), titles[i]);
    }
    // An ASSERT in a void helper only returns from begin, so a test that calls it goes on after a
    // failure.
    ASSERT_TRUE(alert_.begin([](int) {}));
  }
  // Reads alert.state from the render directory. An unreadable file gives an empty Value instead
  // of failing the test here.
  plist::Value state() const {
    std::error_code error;
    auto value = plist::read_file(render_.file("alert.state"), error);
    return value ? *value : plist::Value{};
  }
  std::string kind_of(const char* identifier) const {
    const View* view = alert_.find_view(identifier);
    return view ? test_support::string_at(described(*view), "kind") : "<none>";
  }

  RenderDir render_;
  RunLoop loop_;
  WindowRegistry registry_;
  // Declared after registry_ and loop_, which it takes, so it is built after them and destroyed
  // before them.
  Alert alert_{registry_, loop_, "TestProgram"};
};

// A one-button alert with two short texts is the height baseline. The long path plus three
// paragraphs must keep the fixed width and add more than 80 points.
TEST_F(AlertFitTest, ALongPathAndLongInformativeTextWrapAndTheAlertGrows) {
  Alert short_alert(registry_, loop_, "TestProgram", "short");
  short_alert.set_message_text("Remove the dictionary?");
  short_alert.set_informative_text("Its words are removed.");
  short_alert.add_button("BUTTON_0", "Remove");
  ASSERT_TRUE(short_alert.begin([](int) {}));

  begin("Remove the dictionary \"" + kPath + "\"?", paragraphs(3));
  EXPECT_EQ(alert_.frame().width, Alert::kWidth);
  EXPECT_GT(alert_.frame().height, short_alert.frame().height + 80);
  const View* message = alert_.find_view("message");
  ASSERT_NE(message, nullptr);
  // Three lines at 15 points each, the line height this test assumes.
  EXPECT_GT(message->frame().height, 3 * 15) << "the path takes three lines or more";
  EXPECT_EQ(kind_of("message"), "text");
  EXPECT_EQ(kind_of("informative"), "text");
  // Everything whole: neither cut nor shortened by an ellipsis.
  const std::vector<CutView> cut = clipped_views(state(), true);
  EXPECT_TRUE(cut.empty()) << describe(cut);
  EXPECT_TRUE(std::filesystem::exists(render_.file("alert.png")));
  // The texts and the buttons lie inside the alert, one below the other.
  const View* informative = alert_.find_view("informative");
  const View* remove = alert_.find_view("BUTTON_0");
  ASSERT_TRUE(informative && remove);
  // y grows upward, so a view's top is y + height. The message must fit under the alert's top, the
  // informative text under the message's bottom, and the button under the informative text's
  // bottom.
  EXPECT_LE(message->frame().y + message->frame().height, alert_.frame().height);
  EXPECT_LE(informative->frame().y + informative->frame().height, message->frame().y);
  EXPECT_LE(remove->frame().y + remove->frame().height, informative->frame().y);
}

TEST_F(AlertFitTest, TextsTallerThanTheScreenScrollWithinIt) {
  // KEP_SCREENS is set only for this scope; under it the alert is expected to be at most 380 high
  // yet above 300.
  testing_support::ScopedEnv screens("KEP_SCREENS", "0,0,1024,400,0,0,1024,380");
  struct Case {
    const char* what;
    std::string message;
    std::string informative;
    const char* message_kind;
    const char* informative_kind;
  };
  const Case cases[] = {
      {"long informative text", "Remove the dictionary?", paragraphs(30), "text", "textview"},
      {"long message, no informative text", paragraphs(30), "", "textview", "<none>"},
      {"both long", paragraphs(20), paragraphs(20), "textview", "textview"},
      {"long message, short informative text", paragraphs(30), "Its words are removed.",
       "textview", "text"},
  };
  // Each case gets its own render directory, loop, registry and alert, so nothing carries over
  // between cases.
  for (const Case& c : cases) {
    RenderDir render;
    RunLoop loop;
    WindowRegistry registry;
    Alert alert(registry, loop, "TestProgram");
    alert.set_message_text(c.message);
    alert.set_informative_text(c.informative);
    alert.add_button("BUTTON_OK", "OK");
    ASSERT_TRUE(alert.begin([](int) {})) << c.what;
    EXPECT_LE(alert.frame().height, 380) << c.what;
    EXPECT_GT(alert.frame().height, 300) << c.what << ": it takes the screen's height first";
    for (const auto& [identifier, kind] :
         {std::pair{"message", c.message_kind}, std::pair{"informative", c.informative_kind}}) {
      const View* view = alert.find_view(identifier);
      EXPECT_EQ(view ? test_support::string_at(described(*view), "kind") : "<none>",
                std::string(kind))
          << c.what << ": " << identifier;
      // Only views that really are TextViews are checked for a scroll bar and for at least 60
      // points of height.
      if (const auto* scrolling = dynamic_cast<const TextView*>(view)) {
        EXPECT_TRUE(scrolling->has_scroll_bar()) << c.what << ": " << identifier;
        EXPECT_GE(view->frame().height, 60) << c.what << ": room for several lines";
      }
    }
    const std::vector<CutView> cut = clipped_views(alert.state(), true);
    EXPECT_TRUE(cut.empty()) << c.what << "\n" << describe(cut);
  }
}

// A wheel delta of -120 over the scrolling text moves it down by 120 points. The buttons still
// answer afterwards: BUTTON_1 is the second one added, "Cancel".
TEST_F(AlertFitTest, TheScrollingInformativeTextMovesWithTheWheel) {
  testing_support::ScopedEnv screens("KEP_SCREENS", "0,0,1024,400");
  begin("Remove the dictionary?", paragraphs(30));
  const auto* informative = dynamic_cast<const TextView*>(alert_.find_view("informative"));
  ASSERT_NE(informative, nullptr);
  const Rect at = informative->frame();
  alert_.handle_scroll(Point{at.x + 10, at.y + 10}, -120);
  EXPECT_EQ(informative->scroll_offset(), 120);
  EXPECT_EQ(registry_.perform("click alert BUTTON_1"), "ok");
  EXPECT_EQ(alert_.answer(), "BUTTON_1");
}

// Buttons run right to left in the order added. Each right edge is at or left of the previous
// button's left edge, starting from the alert's right edge. Each button is at least its fitting
// width, at least 80 wide, and at least 20 from the left.
TEST_F(AlertFitTest, ButtonsAreNeverNarrowerThanTheirTitlesAndWidenTheAlert) {
  struct Case {
    const char* what;
    std::vector<std::string> titles;
    bool wider;
  };
  const Case cases[] = {
      {"short titles keep the least width", {"OK", "Cancel"}, false},
      {"long titles",
       {"Install and Relaunch Now", "Remind Me Tomorrow Morning", "Skip This Version Forever"},
       true},
  };
  for (const Case& c : cases) {
    RenderDir render;
    RunLoop loop;
    WindowRegistry registry;
    Alert alert(registry, loop, "TestProgram");
    alert.set_message_text("A new version of the input method is available.");
    for (std::size_t i = 0; i < c.titles.size(); ++i) {
      alert.add_button("BUTTON_" + std::to_string(i), c.titles[i]);
    }
    ASSERT_TRUE(alert.begin([](int) {})) << c.what;
    // Only the long titles push the alert past kWidth.
    EXPECT_EQ(alert.frame().width > Alert::kWidth, c.wider) << c.what;
    double left_of_previous = alert.frame().width;
    for (std::size_t i = 0; i < c.titles.size(); ++i) {
      const auto* button =
          dynamic_cast<const Button*>(alert.find_view("BUTTON_" + std::to_string(i)));
      ASSERT_NE(button, nullptr) << c.what;
      EXPECT_GE(button->frame().width, button->fitting_width()) << c.what << ": " << i;
      EXPECT_GE(button->frame().width, 80) << c.what;
      EXPECT_GE(button->frame().x, 20) << c.what << ": inside the alert";
      EXPECT_LE(button->frame().x + button->frame().width, left_of_previous) << c.what;
      left_of_previous = button->frame().x;
    }
    const std::vector<CutView> cut = clipped_views(alert.state());
    EXPECT_TRUE(cut.empty()) << c.what << "\n" << describe(cut);
  }
}

}  // namespace
}  // namespace platform::ui
