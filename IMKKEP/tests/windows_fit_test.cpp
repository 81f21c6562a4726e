// The server's own windows show their text whole: both faces of the about window, with the
// shipped credits and with credits longer than the face, and the accessory panel on each of its
// pages: every shipped category, user categories of wide items, of more items than the grid
// shows and with a long title, the user-only choice, and a long abbreviation list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "IMKKEP/app/KEPAppDelegate.h"
#include "IMKKEP/windows/FliprView.h"
#include "IMKKEP/windows/KEPAbout.h"
#include "IMKKEP/windows/KEPAccessory.h"
#include "keyroad_fixture.h"
#include "loop_wait.h"
#include "platform/ui/clipped_views.h"

namespace keyroad_test {
namespace {

namespace fs = std::filesystem;
using platform::plist::Dictionary;
using platform::plist::Value;

// The window as its last display wrote it shows every text whole; with `whole_words`, none is
// shortened by an ellipsis either.
void expect_whole(const platform::ui::Window& window, const std::string& what, bool whole_words) {
  const Value state = platform::ui::written_state(window);
  ASSERT_NE(state.as_dictionary(), nullptr) << what;
  EXPECT_GT(platform::ui::views_checked_for_fit(state), 0) << what;
  const std::vector<platform::ui::CutView> cut = platform::ui::clipped_views(state, whole_words);
  EXPECT_TRUE(cut.empty()) << what << ":\n" << platform::ui::describe(cut);
}

std::string numbered_items(const std::string& stem, int count) {
  std::string items;
  for (int i = 0; i < count; ++i) items += (i ? "," : "") + stem + std::to_string(i);
  return items;
}

class WindowsFitTest : public ServerWindowsTest {
 protected:
  // Turns the about window to its credits face and waits for the flip to land.
  void show_credits(imkkep::KEPAbout& about) {
    about.showAbout();
    expect_whole(about.aboutWindow(), "the front face", true);
    about.showAck();
    imkkep::FlippingWindow* flipping = imkkep::FlippingWindow::shared();
    ASSERT_NE(flipping, nullptr);
    ASSERT_TRUE(server_test::run_until(loop_, [&] { return !flipping->view().isFlipping(); }));
    ASSERT_TRUE(about.ackWindow().is_visible());
    expect_whole(about.ackWindow(), "the credits face", true);
  }

  void write_user_tables(const std::string& vmode, const std::string& abbr) {
    const fs::path folder = home_.path() / "Library/KEP";
    fs::create_directories(folder);
    std::ofstream(folder / "vmode.txt") << vmode;
    std::ofstream(folder / "abbr.txt") << abbr;
    ASSERT_EQ(imkkep::IMEReload(), 0);
  }

  imkkep::KEPAccessory& accessory() { return *imkkep::KEPAppDelegate::shared().accessory(); }

  void display_panel(const std::string& what) {
    imkkep::KEPAccPanel& panel = accessory().panel();
    panel.set_needs_display();
    std::error_code error;
    ASSERT_TRUE(panel.display(error)) << error.message();
    expect_whole(panel, what, false);
  }

  engine_test::ScopedEnv screens_{"KEP_SCREENS", "0,0,1000,800"};
};

TEST_F(WindowsFitTest, AboutWindowWithTheShippedTexts) {
  imkkep::KEPAbout& about = *imkkep::KEPAppDelegate::shared().about();
  ASSERT_NE(about.versionString().text(), imkkep::kUnknownVersion) << "the staged kepver.txt";
  // The pointer over a link underlines it; its text stays where it was.
  about.showAbout();
  ASSERT_TRUE(about.aboutWindow().handle_tracking(1, true));
  std::error_code error;
  ASSERT_TRUE(about.aboutWindow().display(error)) << error.message();
  expect_whole(about.aboutWindow(), "a link under the pointer", true);
  ASSERT_TRUE(about.aboutWindow().handle_tracking(1, false));
  show_credits(about);
}

TEST_F(WindowsFitTest, AboutWindowWithCreditsLongerThanTheFace) {
  // The about window of this test alone, so the faces and their flip are its own.
  imkkep::KEPAppDelegate::shared().destroyWindows();
  engine_test::TempDir bundle;
  const fs::path resources = bundle.path() / "Resources";
  fs::create_directories(resources);
  std::ofstream(resources / "kepver.txt") << "12 10 345 build-2024-release-candidate";
  std::string rtf = "{\\rtf1\\ansi ";
  for (int i = 0; i < 40; ++i) {
    rtf += "Contributor number " + std::to_string(i) +
           ", who read every dictionary entry twice and wrote down what was wrong with it\\par ";
  }
  std::ofstream(resources / "ack.rtf") << rtf << "}";
  imkkep::KEPAbout about(loop_, nullptr, resources);
  show_credits(about);
}

TEST_F(WindowsFitTest, AccessoryPanelOnEveryShippedCategory) {
  // The abbreviations are the user's own: here the example the input method ships.
  const fs::path example =
      fs::path(KEP_STAGED_ROOT) / "Library/Components/KEP.component/Contents/Resources/abbr.txt";
  std::ifstream shipped(example);
  ASSERT_TRUE(shipped) << example;
  write_user_tables("", std::string(std::istreambuf_iterator<char>(shipped), {}));
  accessory().showAccPanel();
  platform::ui::PopUpButton& selector = accessory().charSelector();
  int categories = 0;
  for (int i = 0; i < static_cast<int>(selector.items().size()); ++i) {
    if (selector.items()[i].separator) continue;
    ASSERT_TRUE(selector.choose_item(i));
    display_panel("category " + selector.items()[i].title);
    ++categories;
  }
  EXPECT_GT(categories, 10) << "the shipped V-mode table";
  accessory().tabs().select_tab_at(1);
  ASSERT_GT(accessory().abbrView().number_of_rows(), 0) << "the shipped abbreviations";
  display_panel("the shipped abbreviations");
}

TEST_F(WindowsFitTest, AccessoryPanelWithUserCategoriesAndALongAbbreviationList) {
  std::string abbreviations;
  for (int i = 0; i < 60; ++i) {
    abbreviations += "k" + std::to_string(i) + " 北京市海淀区中关村大街第" + std::to_string(i) +
                     "号院科技大厦东楼十二层第三会议室,短" + std::to_string(i) + "\n";
  }
  write_user_tables("zz 二十五 " + numbered_items("字", 25) + "\n" +
                        "yy 长 " + numbered_items("长", 200) + "\n" +
                        "ww 星期与节气 星期一,星期二,立春,雨水,惊蛰,春分,清明,谷雨\n" +
                        "vv 很长很长的自定义符号类别说明 ①,②\n",
                    abbreviations);
  accessory().showAccPanel();
  platform::ui::PopUpButton& selector = accessory().charSelector();
  for (int i = 0; i < static_cast<int>(selector.items().size()); ++i) {
    const platform::ui::PopUpItem& item = selector.items()[i];
    if (item.separator || item.tag < imkkep::KEPAccessory::kUserCategoryTag) continue;
    ASSERT_TRUE(selector.choose_item(i));
    display_panel("user category " + item.title);
  }
  accessory().userOnly().perform_click();
  ASSERT_TRUE(accessory().userOnly().is_on());
  display_panel("the user's categories only");

  platform::ui::TabView& tabs = accessory().tabs();
  tabs.select_tab_at(1);
  ASSERT_GT(accessory().abbrView().number_of_rows(), 100);
  display_panel("the abbreviations");
  accessory().abbrView().scroll_row_to_visible(accessory().abbrView().number_of_rows() - 1);
  display_panel("the last abbreviations");
}

}  // namespace
}  // namespace keyroad_test
