// The candidate window program shows its text whole: pages in the plain style and in skins of
// either direction, with long and many candidates, page numbers, the traditional marker, the
// composition line and fonts small and large, and the V-mode panel with long descriptions.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CoreSource/base/datafolder.h"
#include "candidatewindow/app/candidate_controller.h"
#include "candidatewindow/app/tests/window_scratch.h"
#include "candidatewindow/app/vmode_panel.h"
#include "candidatewindow/protocol/ComData.h"
#include "candidatewindow/protocol/message_ids.h"
#include "candidatewindow/skin/tests/skin_fixture.h"
#include "platform/bundle.h"
#include "platform/ui/clipped_views.h"

namespace kepcandidatewindow {
namespace {

namespace fs = std::filesystem;
using platform::plist::Dictionary;
using platform::plist::Value;

// Copies each dictionary entry into a ComData with setObject(value, key) and returns its
// serialized bytes, the form handleMessage takes for both the activation and the text input
// message in show().
std::string payload(const Dictionary& entries) {
  kepcandidate::ComData data;
  for (const auto& [key, value] : entries.entries()) data.setObject(value, key);
  return data.data();
}

// `count` candidates joined as the server sends them, each `text` with its number after it.
std::string candidates(int count, const std::string& text) {
  std::string joined;
  // The "\x01" separator goes before every candidate but the first, so candidates(3, "字") gives
  // "字1\x01字2\x01字3"; a count of zero gives an empty string.
  for (int i = 0; i < count; ++i) joined += (i ? "\x01" : "") + text + std::to_string(i + 1);
  return joined;
}

// The window as its last display wrote it shows every text whole, none shortened either.
void expect_whole(const platform::ui::Window& window, const std::string& what) {
  const Value state = platform::ui::written_state(window);
  ASSERT_NE(state.as_dictionary(), nullptr) << what;
  // Requiring at least one checked view keeps a state with nothing measured from passing, since an
  // empty cut list alone would also come from no views at all.
  EXPECT_GT(platform::ui::views_checked_for_fit(state), 0) << what;
  const std::vector<platform::ui::CutView> cut = platform::ui::clipped_views(state, true);
  EXPECT_TRUE(cut.empty()) << what << ":\n" << platform::ui::describe(cut);
}

// One sweep case: `name` labels failures, `activation` holds keys merged into the activation
// message under the style, and `page` holds the text input fields.
struct Page {
  const char* name;
  Dictionary activation;
  Dictionary page;
};

// Builds a Dictionary inline so the page table and the tests can write their messages as literals.
Dictionary entries(std::initializer_list<std::pair<const char*, Value>> list) {
  Dictionary dictionary;
  for (const auto& [key, value] : list) dictionary.set(key, value);
  return dictionary;
}

// Pages as the server sends them, each with what its activation sets besides the style.
std::vector<Page> pages() {
  // Each of the nine long candidates is this phrase with its number after it, so every candidate
  // is ten or more characters wide.
  const std::string long_phrase = "中华人民共和国万岁";
  return {
      {"two candidates", entries({}), entries({{"CANDIDATES", "你好\x01你"}, {"PY", "nihao"}})},
      {"long candidates", entries({}), entries({{"CANDIDATES", candidates(9, long_phrase)}})},
      {"more candidates than a page shows", entries({}), entries({{"CANDIDATES", candidates(12, "字")}})},
      {"page numbers", entries({}),
       entries({{"CANDIDATES", candidates(5, "词")}, {"SHOW_PAGE", true}, {"PAGE", 12}, {"TOTAL_PAGE", 120}})},
      {"traditional marker", entries({}),
       entries({{"CANDIDATES", candidates(5, "國家")}, {"TRADITIONAL", true}, {"PAGE", 2}, {"TOTAL_PAGE", 3}})},
      {"composition longer than the candidates", entries({{"IME_MODE", 1}}),
       entries({{"CANDIDATES", "中"}, {"PY", "zhong'hua'ren'min'gong'he'guo'wan'sui"}})},
      {"composition and traditional page numbers", entries({{"IME_MODE", 1}}),
       entries({{"CANDIDATES", candidates(9, "國")}, {"PY", "guo"}, {"TRADITIONAL", true},
                {"SHOW_PAGE", true}, {"PAGE", 1}, {"TOTAL_PAGE", 4}})},
      {"small font", entries({{"FONT_SIZE", 9}, {"IME_MODE", 1}}),
       entries({{"CANDIDATES", candidates(9, "字")}, {"PY", "zi"}})},
      {"large Latin font", entries({{"FONT_NAME", "Arial"}, {"FONT_SIZE", 30}, {"IME_MODE", 1}}),
       entries({{"CANDIDATES", candidates(9, "Wy")}, {"PY", "Wy'gj"}})},
      {"lowered Hiragino line", entries({{"FONT_NAME", "Hiragino Sans GB"}, {"FONT_SIZE", 16}}),
       entries({{"CANDIDATES", candidates(9, "好gy")}})},
      {"very large font", entries({{"FONT_SIZE", 72}, {"IME_MODE", 1}}),
       entries({{"CANDIDATES", candidates(3, "字")}, {"PY", "zi"}})},
  };
}

// A skin whose picture leaves 10 points left and right and 8 above and below, with the
// margins of an ordinary skin.
std::string skin_ini(int font_size) {
  // Only the font_size line varies, so the skins of the sweep differ in font size alone; both
  // schemes name the same grid.png that write_skin puts beside the ini.
  return "[display]\nfont_size = " + std::to_string(font_size) +
         "\nzhongwen_color = 0x000000\nzhongwen_first_color = 0x0000FF\npinyin_color = 0x404040\n"
         "[scheme_h1]\nlayout_horizontal = 1,10,10\nlayout_vertical = 0,8,8\npinyin_marge = 3,4,10,6\n"
         "zhongwen_marge = 2,3,10,9\nseparator = 0x808080,2,2\npic = grid.png\n"
         "[scheme_v1]\nlayout_horizontal = 1,10,10\nlayout_vertical = 1,8,8\npinyin_marge = 3,4,10,6\n"
         "zhongwen_marge = 2,3,10,9\npic = grid.png\n";
}

// Sends pages to one controller as the server would: an activation message, then a text input
// message, and the test reads back what the window last wrote.
class CandidateFitTest : public ::testing::Test {
 protected:
  // Runs before any message so the controller's window is set up from registry_ before the first
  // handleMessage.
  void SetUp() override { controller_.awakeFromNib(registry_); }

  // A skin folder with `font_size` as its font size.
  std::string write_skin(int font_size) {
    // Each font size gets its own folder under the scratch path, so writing one size's skin leaves
    // the folders of earlier sizes as they were.
    const fs::path folder = scratch_.path() / ("skin" + std::to_string(font_size));
    kepskin::fixture::write_skin_ini(folder, skin_ini(font_size));
    kepskin::fixture::write_picture(folder / "grid.png",
                                    kepskin::fixture::grid_picture(100, 40, 10, 10, 8, 8));
    return folder.string();
  }

  // Copies of the page's dictionaries are changed, so the shared Page list stays the same across
  // sweeps; style keys are set after PROCESS_ID and the page's activation keys, so a style key
  // replaces any same key from the page.
  void show(const Page& page, const Dictionary& style) {
    Dictionary activation = page.activation;
    activation.set("PROCESS_ID", 4242);
    for (const auto& [key, value] : style.entries()) activation.set(key, value);
    controller_.handleMessage(kepcandidate::kKEPSMessageActivated, payload(activation));
    Dictionary text = page.page;
    // Every page is placed at the same caret, X 200, Y 600, with FH 16, so only the page's own
    // fields and the style change between cases.
    text.set("X", 200);
    text.set("Y", 600);
    text.set("FH", 16);
    controller_.handleMessage(kepcandidate::kKEPSMessageTextInput, payload(text));
  }

  candidate_test::WindowScratch scratch_{std::nullopt, 0};
  // Declared before controller_, so it is built first and destroyed after the controller.
  platform::ui::WindowRegistry registry_;
  CandidateController controller_;
};

TEST_F(CandidateFitTest, PlainPagesShowTheirTextWhole) {
  // Pages are shown one after another on the same controller, so each display follows the previous
  // page; ASSERT stops the sweep at the first page that leaves the window hidden.
  for (const Page& page : pages()) {
    show(page, entries({}));
    ASSERT_TRUE(controller_.window.is_visible()) << page.name;
    expect_whole(controller_.window, std::string("plain: ") + page.name);
  }
}

TEST_F(CandidateFitTest, SkinPagesShowTheirTextWhole) {
  // Three font sizes, two schemes and eleven pages make 66 displays, each checked whole.
  for (const int font_size : {12, 16, 24}) {
    const std::string skin = write_skin(font_size);
    for (const int scheme : {1, 2}) {
      for (const Page& page : pages()) {
        show(page, entries({{"SCHEME_MODE", scheme}, {"SKIN", skin}}));
        // Confirms the SKIN entry took effect, so a skin that fails to load cannot pass by showing
        // the plain style.
        ASSERT_TRUE(controller_.view.usesSkinStyle()) << page.name;
        expect_whole(controller_.window, "skin " + std::to_string(font_size) + " scheme " +
                                             std::to_string(scheme) + ": " + page.name);
      }
    }
  }
}

// What the sweeps rely on: the state reports the page's texts as drawn, so a line longer than
// any picture can be (the box stops growing there) reads as cut.
TEST_F(CandidateFitTest, ALineWiderThanAnyPictureReadsAsCut) {
  // Two candidates of 400 'W's each make a line wider than the window can grow.
  show({"wider than a picture", entries({}), entries({{"CANDIDATES", candidates(2, std::string(400, 'W'))}})},
       entries({}));
  // The window is expected to stop growing at kMaxSide less 15.
  EXPECT_EQ(controller_.window.frame().width, platform::gfx::kMaxSide - 15);
  const std::vector<platform::ui::CutView> cut = platform::ui::clipped_views(platform::ui::written_state(controller_.window));
  // Exactly one view is cut and it is the page, so the cut shows in the page view and not in any
  // of the others.
  ASSERT_EQ(cut.size(), 1u) << platform::ui::describe(cut);
  EXPECT_EQ(cut[0].path, "view/page");
}

class VModePanelFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* home = getenv("HOME")) saved_home_ = home;
    setenv("HOME", (scratch_.path() / "home").c_str(), 1);
    ime_datafolder_reset_for_testing();
    Dictionary info;
    info.set("CFBundleIdentifier", kInputMethodBundleIdentifier);
    // The bundle gets an Info.plist carrying the input method's identifier and a shipped table of
    // three rows.
    write_text(bundle_ / "Contents/Info.plist", platform::plist::to_xml(info));
    write_text(bundle_ / "Contents/Resources/vmode.txt",
               "bd 标点 ，,。\nsx 数学符号 ＋,－\nxq 星期 星期一,星期二\n");
  }
  void TearDown() override {
    if (saved_home_) setenv("HOME", saved_home_->c_str(), 1);
    ime_datafolder_reset_for_testing();
  }

  static void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // The scratch screen is 1000 wide, the bound the last check keeps the panel's right edge within.
  candidate_test::WindowScratch scratch_{"0,0,1000,800", 0};
  fs::path bundle_ = scratch_.path() / "IMKKEP.app";
  std::optional<std::string> saved_home_;
  platform::ui::Window window_{kProgramName, "vmode", platform::ui::Rect{10, 15, 240, 160},
                               platform::ui::kTitledWindowMask};
};

TEST_F(VModePanelFitTest, LongKeysAndDescriptionsShowWhole) {
  std::string user;
  for (int i = 0; i < 30; ++i) {
    // Thirty user rows with long keys and long descriptions, plus one very long key, make 34 rows
    // with the three shipped ones.
    user += "long" + std::to_string(i) + " 这是一个相当长的用户自定义类别说明第" + std::to_string(i) + "项 a,b\n";
  }
  user += "averyveryverylongkey 长键 x\n";
  write_text(scratch_.path() / "home/Library/KEP/vmode.txt", user);
  VModePanel panel(window_, [this] { return platform::Bundle::at(bundle_); }, [](std::string_view) {});
  kepcandidate::VModeShowMessage message;
  message.value = "v";
  // A caret at x 900 lies near the right edge of the 1000-wide screen, so the panel has to be
  // pulled left to stay on it.
  message.caret = kepcandidate::VModeShowMessage::Caret{900, 400};
  panel.showFor(message, false);
  ASSERT_GT(panel.rows().size(), 30u);
  // The first rows, then the last ones scrolled into view.
  for (const bool at_end : {false, true}) {
    if (at_end) {
      // Calling selectNext once per row reaches the last row whatever the count, scrolling the
      // table to its end.
      for (std::size_t row = 0; row < panel.rows().size(); ++row) panel.selectNext();
    }
    // Brings the window front and displays it, which writes the state that expect_whole reads.
    window_.order_front();
    std::error_code error;
    ASSERT_TRUE(window_.display(error)) << error.message();
    expect_whole(window_, at_end ? "the last rows" : "the first rows");
  }
  // Kept on the screen.
  EXPECT_LE(window_.frame().x + window_.frame().width, 1000);
}

}  // namespace
}  // namespace kepcandidatewindow
