// platform/ui's own dialogs, brought up with long real texts, show every text whole: no view in
// their written states is clipped, and none that holds a path or a reason is shortened.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/alert.h"
#include "platform/ui/clipped_views.h"
#include "platform/ui/colour_panel.h"
#include "platform/ui/font_panel.h"
#include "platform/ui/open_panel.h"
#include "platform/ui/popup_button.h"
#include "platform/ui/tests/window_test_support.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

// The long folder path makes every dialog that shows it, or a path under it, have to wrap or widen
// to keep it whole.
const std::string kDeepFolder =
    "/home/a-user-with-a-rather-long-name/Library/KEP/Dictionary/Downloads/2024-spring/"
    "cell-dictionaries-from-the-shared-folder/place-names-of-the-southern-provinces";

// render_ holds the .state and .png files each window writes when displayed. The registry lets the
// tests click dialogs by name.
class DialogSweepTest : public testing::Test {
 protected:
  // The state a dialog wrote at its last display, with `include_truncated` the views a path
  // or a reason would lose its middle in too.
  std::vector<CutView> cut_views(const std::string& window, bool include_truncated = true) const {
    // A missing or unreadable state is reported as a test failure and yields an empty list. That
    // way, the caller's empty check cannot mask the failure on its own.
    std::error_code error;
    std::optional<plist::Value> state = plist::read_file(render_.file(window + ".state"), error);
    EXPECT_TRUE(state) << window << ": " << error.message();
    if (!state) return {};
    // A written state without its picture also counts as a failure.
    EXPECT_TRUE(std::filesystem::exists(render_.file(window + ".png"))) << window;
    return clipped_views(*state, include_truncated);
  }

  test_support::RenderDir render_;
  RunLoop loop_;
  WindowRegistry registry_;
};

TEST_F(DialogSweepTest, AnAlertWithAPathAndAReasonAndItsSheet) {
  Alert alert(registry_, loop_, "TestProgram");
  alert.set_message_text("The cell dictionary \"" + kDeepFolder +
                         "/counties-and-towns.scel\" could not be imported.");
  alert.set_informative_text(
      "The file is not a cell dictionary this version can read: its header names format 7, and "
      "only formats up to 6 are known. Download it again, or ask its author for a file in an "
      "older format.");
  alert.add_button("BUTTON_OK", "OK");
  alert.add_button("BUTTON_SHOW", "Show in Downloads Folder");
  // Shown on its own, the alert must already have written its "alert" state by the time begin
  // returns.
  ASSERT_TRUE(alert.begin([](int) {}));
  std::vector<CutView> cut = cut_views("alert");
  EXPECT_TRUE(cut.empty()) << describe(cut);
  // The click dismisses the free-standing alert before the same Alert is shown again as a sheet on
  // parent.
  ASSERT_EQ(registry_.perform("click alert BUTTON_OK"), "ok");

  Window parent("TestProgram", "Preferences", Rect{100, 100, 480, 300});
  ASSERT_TRUE(registry_.add(parent));
  // As a sheet it writes its state under the same name, "alert", which cut_views reads again.
  ASSERT_TRUE(alert.begin_sheet(parent, [](int) {}));
  cut = cut_views("alert");
  EXPECT_TRUE(cut.empty()) << "as a sheet\n" << describe(cut);
}

TEST_F(DialogSweepTest, AnOpenPanelInADeepFolderTakingManyTypes) {
  OpenPanel panel(registry_, loop_, "TestProgram");
  panel.set_title("Choose the cell dictionaries or code tables to add to the input method");
  panel.set_prompt("Add to the Input Method");
  panel.set_directory(kDeepFolder);
  panel.set_can_choose_directories(true);
  panel.set_allows_multiple_selection(true);
  panel.set_allowed_file_types(
      {"scel", "txt", "pct", "plist", "dict", "csv", "mb", "ini", "cin", "tab", "phrase", "user"});
  ASSERT_TRUE(panel.begin([](int) {}));
  const std::vector<CutView> cut = cut_views("open-panel");
  EXPECT_TRUE(cut.empty()) << describe(cut);
  // A height over 150 shows that the long folder and twelve types wrapped instead of being cut.
  EXPECT_GT(panel.frame().height, 150) << "the folder and the types take more than a line";
}

TEST_F(DialogSweepTest, TheColourAndFontPanels) {
  // Both panels are shared per registry and program, and write their states under their kName.
  ColourPanel& colours = ColourPanel::shared(registry_, "TestProgram");
  colours.set_colour(gfx::Colour{0.8, 0.1, 0.3, 1});
  colours.open();
  std::vector<CutView> cut = cut_views(std::string(ColourPanel::kName));
  EXPECT_TRUE(cut.empty()) << describe(cut);

  FontPanel& fonts = FontPanel::shared(registry_, "TestProgram");
  const struct {
    const char* family;
    double size;
  } shown[] = {
      {"WenQuanYi Micro Hei", 72},
      {"DejaVu Sans", 9},
      // A family nothing stands in for, with a name a font maker might give it.
      {"Source Han Serif SC Heavy Extra Condensed Display For Headings And Signs", 300},
  };
  for (const auto& font : shown) {
    // The same panel is reopened for each font, and its state is rewritten each time. That
    // includes the overlong family at size 300.
    fonts.open_showing(font.family, font.size);
    cut = cut_views(std::string(FontPanel::kName));
    EXPECT_TRUE(cut.empty()) << font.family << "\n" << describe(cut);
  }
}

TEST_F(DialogSweepTest, APopUpMenuWiderThanItsButton) {
  Window window("TestProgram", "prefs", Rect{100, 200, 300, 200});
  registry_.add(window);
  window.set_content_view(std::make_unique<View>());
  window.order_front();
  auto& popup = window.content_view()->add_subview(
      std::make_unique<PopUpButton>(Rect{20, 150, 120, 22}));
  popup.add_item("Simplified Chinese");
  popup.add_item("Traditional Chinese, as written in Hong Kong and Macau");
  // Opening the menu writes a window named "prefs.menu". It must be wider than its 120-point
  // button so the long item fits.
  popup.open_menu();
  const std::vector<CutView> cut = cut_views("prefs.menu");
  EXPECT_TRUE(cut.empty()) << describe(cut);
  EXPECT_GT(registry_.find("prefs.menu")->frame().width, 120);
}

}  // namespace
}  // namespace platform::ui
