/*
 * Tests the controller through the messages it handles and the state and pictures its three
 * windows write. Each test gets a fresh scratch folder and a controller woken against its own
 * registry. Payloads are built as the server builds them, and results are read from the
 * controller's fields, the windows' state dictionaries, and their rendered pictures.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "candidatewindow/app/candidate_controller.h"
#include "candidatewindow/app/message_service.h"
#include "candidatewindow/app/notice_log.h"
#include "candidatewindow/app/tests/window_scratch.h"
#include "candidatewindow/protocol/ComData.h"
#include "candidatewindow/protocol/message_ids.h"
#include "candidatewindow/protocol/send_to_im.h"
#include "platform/files.h"
#include "platform/gfx/fonts.h"
#include "platform/gfx/text.h"

namespace kepcandidatewindow {
namespace {

namespace fs = std::filesystem;
using platform::plist::Dictionary;
using platform::plist::Value;

// Serializes the entries as one message body. Key order follows the list, and a key given twice is
// set twice.
std::string payload(std::initializer_list<std::pair<const char*, Value>> entries) {
  kepcandidate::ComData data;
  for (const auto& [key, value] : entries) data.setObject(value, key);
  return data.data();
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class CandidateControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Made before awakeFromNib because that call already writes every window's first state, which
    // the first test counts as sequence 1.
    scratch_.emplace(std::nullopt, 0);
    work_ = scratch_->path();
    controller_.awakeFromNib(registry_);
  }

  void activate(std::initializer_list<std::pair<const char*, Value>> entries) {
    controller_.handleMessage(kepcandidate::kKEPSMessageActivated, payload(entries));
  }
  void page(std::initializer_list<std::pair<const char*, Value>> entries) {
    controller_.handleMessage(kepcandidate::kKEPSMessageTextInput, payload(entries));
  }
  std::vector<platform::ui::Window*> windows() {
    return {&controller_.window, &controller_.statusWindow, &controller_.vmodePanel};
  }
  // Compared before and after a message to tell whether any window was written at all.
  std::vector<std::uint64_t> sequences() {
    std::vector<std::uint64_t> all;
    for (auto* window : windows()) all.push_back(window->sequence());
    return all;
  }

  std::optional<candidate_test::WindowScratch> scratch_;
  fs::path work_;
  platform::ui::WindowRegistry registry_;
  CandidateController controller_;
};

// After waking, each of the three windows is hidden, has been written exactly once, and can be
// found in the registry under its own name.
TEST_F(CandidateControllerTest, StartsWithEveryWindowHiddenAndWritten) {
  for (auto* window : windows()) {
    EXPECT_FALSE(window->is_visible()) << window->name();
    EXPECT_EQ(window->sequence(), 1u) << window->name();
    EXPECT_EQ(registry_.find(window->name()), window);
  }
  EXPECT_TRUE(controller_.statusViewHidden);
}

// Only X is sent, with no Y, and the view still lands at x 10, y 15. A lone X is therefore not
// taken as a caret position.
TEST_F(CandidateControllerTest, PageWithoutCaretIsPlacedAtTheDefaultAndShown) {
  activate({{"PROCESS_ID", 4242}});
  // The \x01 byte separates candidates, so "你好\x01你" gives two labels.
  page({{"CANDIDATES", "你好\x01你"}, {"X", 500}, {"PAGE", 1}, {"TOTAL_PAGE", 3}, {"PY", "nihao"}});
  EXPECT_EQ(controller_.view.x, 10);
  EXPECT_EQ(controller_.view.y, 15);
  ASSERT_TRUE(controller_.window.is_visible());
  EXPECT_EQ(controller_.window.frame(), controller_.view.windowFrame);
  const Dictionary& shows = controller_.window.shows();
  ASSERT_NE(shows.find("labels"), nullptr);
  const platform::plist::Array* labels = shows.find("labels")->as_array();
  ASSERT_NE(labels, nullptr);
  ASSERT_EQ(labels->size(), 2u);
  ASSERT_EQ(controller_.view.shownLabels.size(), 2u);
  // The state lists the labels exactly as the view laid them out, one for one and in order.
  for (std::size_t i = 0; i < labels->size(); ++i) {
    EXPECT_EQ(*(*labels)[i].as_string(), controller_.view.shownLabels[i]);
  }
  EXPECT_NE(controller_.view.shownLabels[0].find("你好"), std::string::npos);
  EXPECT_EQ(shows.find("page")->integer_value(), 1);
  EXPECT_EQ(shows.find("total")->integer_value(), 3);
  EXPECT_EQ(*shows.find("title")->as_string(), "nihao");
  std::error_code error;
  // Showing a page also writes the window's picture file, not just its state.
  EXPECT_TRUE(fs::exists(*controller_.window.picture_path(error)));
}

TEST_F(CandidateControllerTest, InlineHeightOutsideItsRangeBecomesTheDefault) {
  // The kept range can be read off the pairs: 11 and 599 survive, while 10 and 600 become 14.
  for (auto [sent, kept] : {std::pair{10, 14}, {600, 14}, {11, 11}, {599, 599}}) {
    page({{"CANDIDATES", "好"}, {"INLINE_HEIGHT", sent}});
    EXPECT_EQ(controller_.view.inlineHeight, kept) << sent;
  }
}

TEST_F(CandidateControllerTest, IgnoredIdsAndUnparsablePayloadsChangeNothing) {
  activate({{"PROCESS_ID", 7}, {"FOREGROUND_COLOR", "ff0000"}});
  page({{"CANDIDATES", "好"}});
  const std::vector<std::uint64_t> before = sequences();
  const platform::gfx::Colour foreground = controller_.foregroundColor;
  const std::vector<std::string> labels = controller_.view.shownLabels;
  // A plist cut off mid-key, so it cannot be parsed.
  const std::string garbage = "<?xml version=\"1.0\"?><plist><dict><key>CANDIDATES";
  // Each of these messages carries PROCESS_ID 9, yet serverProcessId stays 7, so none of them was
  // applied.
  for (std::int32_t id : {102, 105, 112, 0, 99, 116, 999}) {
    controller_.handleMessage(id, payload({{"CANDIDATES", "坏"}, {"PROCESS_ID", 9}}));
  }
  for (std::int32_t id : {100, 106, 113}) controller_.handleMessage(id, garbage);
  // A text input without CANDIDATES is dropped as well and does not clear the shown page.
  page({{"PAGE", 4}});  // no CANDIDATES
  EXPECT_EQ(sequences(), before);
  EXPECT_TRUE(controller_.window.is_visible());
  EXPECT_EQ(controller_.view.shownLabels, labels);
  EXPECT_EQ(controller_.foregroundColor, foreground);
  EXPECT_EQ(kepcandidate::serverProcessId(), 7);
}

TEST_F(CandidateControllerTest, NoticesBecomeLinesOfTheNoticeLog) {
  std::error_code error;
  const fs::path log = *noticeLogPath(error);
  // Without a colon, with nothing after it, or empty, a notice is refused, and the log file is
  // never created.
  for (const char* refused : {"no colon", "ends:", ""}) {
    controller_.handleMessage(kepcandidate::kKEPSGrowl, refused);
  }
  // A notice of 10241 characters is refused too.
  controller_.handleMessage(kepcandidate::kKEPSGrowl, std::string(10241, 'x'));
  EXPECT_FALSE(fs::exists(log));
  // The text is split at the first colon, ": " is written between the parts, and a newline in the
  // text becomes a space, so this gives "Dictionary: updated now".
  controller_.handleMessage(kepcandidate::kKEPSGrowl, "Dictionary:updated\nnow");
  controller_.handleMessage(kepcandidate::kKEPSGrowl, ":nameless");
  // The text may hold ':', as an application's path does.
  controller_.handleMessage(kepcandidate::kKEPSGrowl, "Silent Mode:/opt/My:Editor enter silent mode.");
  EXPECT_EQ(read_text(log), "Dictionary: updated now\n: nameless\nSilent Mode: /opt/My:Editor enter silent mode.\n");
}

TEST_F(CandidateControllerTest, ActivationWithoutProcessIdKeepsOnlyTheModes) {
  activate({{"PROCESS_ID", 11}, {"FORMAT_STRING", "%d.%@"}, {"SHADOW", true}});
  // This activation has no PROCESS_ID. Its format, shadow and font size are ignored, and only
  // IME_MODE and SCHEME_MODE are taken.
  activate({{"IME_MODE", 2}, {"SCHEME_MODE", 1}, {"FORMAT_STRING", "[%d]%@"}, {"SHADOW", false},
            {"FONT_SIZE", 30}});
  EXPECT_EQ(controller_.imeMode, 2);
  EXPECT_EQ(controller_.schemeMode, 1);
  EXPECT_EQ(kepcandidate::serverProcessId(), 11);
  EXPECT_EQ(controller_.labelFormat, "%d.%@");
  EXPECT_EQ(controller_.view.labelFormat, "%d.%@");
  EXPECT_TRUE(controller_.view.hasShadow);
  EXPECT_EQ(controller_.fontHeight, 16);
}

TEST_F(CandidateControllerTest, PlainSettingsReachTheView) {
  activate({{"PROCESS_ID", 5}, {"FONT_NAME", "no such font at all"}, {"FONT_SIZE", 22},
            {"FOREGROUND_COLOR", "102030"}, {"BACKGROUND_COLOR", "ff8000"}, {"ALPHA", 0.5}});
  // Both the name and the size fall back: 22 was sent, but 16 is kept.
  EXPECT_EQ(controller_.font.name, "Hei");  // an unknown font falls back to Hei at 16
  EXPECT_EQ(controller_.fontHeight, 16);
  EXPECT_EQ(controller_.view.plain.fontHeight, 16);
  EXPECT_FLOAT_EQ(controller_.alpha, 0.5f);
  EXPECT_EQ(controller_.view.plain.foreground, (platform::gfx::Colour{0x10 / 255.0, 0x20 / 255.0, 0x30 / 255.0, 1}));
  // ALPHA goes into the background colour only: ff8000 at 0.5, while the foreground stays opaque.
  EXPECT_EQ(controller_.view.plain.background, (platform::gfx::Colour{1, 0x80 / 255.0, 0, 0.5}));
  // Runs only where Arial resolves, so a host without it still passes.
  if (platform::gfx::resolve_family("Arial")) {
    activate({{"PROCESS_ID", 5}, {"FONT_NAME", "Arial"}, {"FONT_SIZE", 22}});
    EXPECT_EQ(controller_.font.name, "Arial");
    EXPECT_EQ(controller_.view.plain.fontHeight, 22);
  }
}

// The family the settings name is the one the candidates are drawn with: the page's state names
// it, and the picture changes with it.
TEST_F(CandidateControllerTest, TheCandidatesAreDrawnInTheFamilyTheSettingsName) {
  ASSERT_TRUE(platform::gfx::resolve_family("DejaVu Sans")) << "scripts/install-deps.sh installs it";
  // Activates with the family, shows a page, and returns the family the page view reports along
  // with the window's rendered picture.
  const auto drawn = [this](const char* family) {
    activate({{"PROCESS_ID", 5}, {"FONT_NAME", family}, {"FONT_SIZE", 20}});
    page({{"CANDIDATES", "ni hao\x01wo"}, {"X", 300}, {"Y", 400}});
    const platform::ui::View* page_view = controller_.window.find_view("page");
    EXPECT_NE(page_view, nullptr);
    // If the page view is missing, an empty dictionary is used, so the lookup fails and the result
    // reads "no font in the state".
    const Value shown = page_view ? page_view->describe() : Value(Dictionary{});
    const Value* font = shown.as_dictionary()->find("font");
    std::pair<std::string, std::optional<platform::gfx::Surface>> result{
        font && font->as_string() ? *font->as_string() : "no font in the state",
        controller_.window.render()};
    return result;
  };
  const auto [hei, hei_picture] = drawn("Hei");
  const auto [dejavu, dejavu_picture] = drawn("DejaVu Sans");
  EXPECT_EQ(dejavu, "DejaVu Sans");
  // Hei is compared with whatever the text library resolves it to at size 20, which must differ
  // from DejaVu Sans for the comparison to mean anything.
  EXPECT_EQ(hei, platform::gfx::effective_family({"Hei", 20}));
  EXPECT_NE(hei, dejavu);
  ASSERT_TRUE(hei_picture && dejavu_picture);
  int differing = 0;
  // Pixels are compared over the area both pictures share. The test passes if more than 20 differ
  // or if the widths differ.
  for (int y = 0; y < std::min(hei_picture->height(), dejavu_picture->height()); ++y) {
    for (int x = 0; x < std::min(hei_picture->width(), dejavu_picture->width()); ++x) {
      if (!(hei_picture->pixel(x, y) == dejavu_picture->pixel(x, y))) ++differing;
    }
  }
  EXPECT_TRUE(differing > 20 || hei_picture->width() != dejavu_picture->width())
      << "the same picture in both families";
}

TEST_F(CandidateControllerTest, SkinModeWithAMissingSkinUsesThePlainStyle) {
  activate({{"PROCESS_ID", 5}, {"SCHEME_MODE", 2}, {"SKIN", (work_ / "gone").string()},
            {"BACKGROUND_COLOR", "00ff00"}, {"HIDE_STATUS_BAR", false}});
  // The missing skin folder drops the scheme back to 0, and the plain settings, such as the
  // background colour, apply instead.
  EXPECT_EQ(controller_.schemeMode, 0);
  EXPECT_EQ(controller_.fontHeight, 16);
  EXPECT_EQ(controller_.view.plain.background, (platform::gfx::Colour{0, 1, 0, 1}));
  // The status bar stays hidden even though HIDE_STATUS_BAR was false, because it is only shown
  // outside the plain style.
  EXPECT_TRUE(controller_.statusViewHidden);
  EXPECT_FALSE(controller_.statusWindow.is_visible());
}

TEST_F(CandidateControllerTest, SkinModeWithoutAnySkinDrawsThePlainBox) {
  activate({{"PROCESS_ID", 5}, {"SCHEME_MODE", 1}, {"BACKGROUND_COLOR", "0000ff"}});
  // Without SKIN, scheme mode 1 is kept, yet no skin image is loaded for the page.
  EXPECT_EQ(controller_.schemeMode, 1);
  EXPECT_TRUE(controller_.statusViewHidden);
  page({{"CANDIDATES", "好\x01号"}, {"X", 300}, {"Y", 400}});
  EXPECT_FALSE(controller_.view.layerImage);
  std::optional<platform::gfx::Surface> picture = controller_.window.render();
  ASSERT_TRUE(picture);
  // The plain box: a transparent margin, the background colour just inside its left edge.
  EXPECT_EQ(picture->pixel(0, 0).alpha, 0);
  EXPECT_EQ(picture->pixel(picture->width() - 1, picture->height() - 1).alpha, 0);
  // Pixel 11 on the middle row lies inside the box's left edge, past the transparent margin, and
  // takes the background blue.
  const platform::gfx::Pixel inside = picture->pixel(11, picture->height() / 2);
  EXPECT_EQ(inside, (platform::gfx::Pixel{0, 0, 255, 255}));
}

TEST_F(CandidateControllerTest, StatusBarInSkinModeFollowsHideStatusBar) {
  const fs::path skin = work_ / "skin";
  fs::create_directories(skin);
  std::error_code error;
  ASSERT_TRUE(platform::files::write_atomic(skin / "skin.ini",
                                            "[General]\nname=t\n[Display]\nfont_size=14\n", error));
  Dictionary status;
  status.set("ENGLISH", true);

  activate({{"PROCESS_ID", 5}, {"SCHEME_MODE", 1}, {"SKIN", skin.string()}, {"STATUS", status}});
  EXPECT_TRUE(controller_.view.dictionary);
  // Scheme mode 1 selects the scheme named scheme_h1 from the skin.
  EXPECT_EQ(controller_.view.schemeName, "scheme_h1");
  EXPECT_EQ(controller_.schemeMode, 1);
  // In skin mode the font height is 0, since the skin sets the text size.
  EXPECT_EQ(controller_.fontHeight, 0);
  EXPECT_TRUE(controller_.statusViewHidden);  // absent hides in skin mode
  EXPECT_FALSE(controller_.statusWindow.is_visible());

  // 113 while hidden changes nothing, not even the buttons' states.
  const std::uint64_t sequence = controller_.statusWindow.sequence();
  controller_.handleMessage(kepcandidate::kKEPSUpdateStatus, payload({{"STATUS", status}}));
  // The buttons' states are not kept while the bar is hidden.
  EXPECT_TRUE(controller_.statusButtons.empty());
  EXPECT_EQ(controller_.statusWindow.sequence(), sequence);

  // HIDE_STATUS_BAR given as 0 counts as false: the bar shows, becomes key, and keeps the STATUS
  // buttons.
  activate({{"PROCESS_ID", 5}, {"SCHEME_MODE", 1}, {"SKIN", skin.string()}, {"HIDE_STATUS_BAR", 0},
            {"STATUS", status}});
  EXPECT_FALSE(controller_.statusViewHidden);
  EXPECT_TRUE(controller_.statusWindow.is_visible());
  EXPECT_TRUE(controller_.statusWindow.is_key());
  EXPECT_EQ(controller_.statusButtons, status);

  // A folder without skin.ini fails to load yet counts as a skin folder: the status bar rule
  // still applies.
  const fs::path empty = work_ / "empty";
  fs::create_directories(empty);
  // With scheme mode 2 and a folder that fails to load, the scheme mode is still kept, unlike the
  // missing folder earlier, and HIDE_STATUS_BAR true hides the bar.
  activate({{"PROCESS_ID", 5}, {"SCHEME_MODE", 2}, {"SKIN", empty.string()}, {"HIDE_STATUS_BAR", true}});
  EXPECT_EQ(controller_.schemeMode, 2);
  EXPECT_TRUE(controller_.statusViewHidden);
  EXPECT_FALSE(controller_.statusWindow.is_visible());
}

TEST_F(CandidateControllerTest, VisibilityMessages) {
  page({{"CANDIDATES", "好"}});
  controller_.handleMessage(kepcandidate::kKEPSMessageHiddenCandidateWindow, "");
  EXPECT_FALSE(controller_.window.is_visible());
  controller_.handleMessage(kepcandidate::kKEPSMessageShowCandidateWindow, "");
  EXPECT_TRUE(controller_.window.is_visible());
  // The panel is ordered front directly so the test can check that deactivation hides it too.
  controller_.vmodePanel.order_front();
  controller_.handleMessage(kepcandidate::kKEPSMessageDeactivated, "");
  for (auto* window : windows()) EXPECT_FALSE(window->is_visible()) << window->name();
  std::error_code error;
  // Hiding must reach the written state, not just the in-memory window.
  std::optional<Value> state = platform::plist::read_file(*controller_.window.state_path(error), error);
  ASSERT_TRUE(state && state->as_dictionary());
  EXPECT_EQ(state->as_dictionary()->find("visible")->bool_value(), false);
  // A page after deactivation shows the window again without any show message.
  page({{"CANDIDATES", "好"}});
  EXPECT_TRUE(controller_.window.is_visible());
}

TEST_F(CandidateControllerTest, OneProgramServesTheWindowPort) {
  platform::RunLoop loop;
  std::error_code error;
  // The first service is kept alive so the port stays held while the second one tries to register.
  auto first = registerMessageService(controller_, loop, error);
  ASSERT_TRUE(first) << error.message();
  CandidateController second;
  auto refused = registerMessageService(second, loop, error);
  EXPECT_FALSE(refused);
  // A second registration under the same name fails with address_in_use, the same case main
  // reports as another copy already running.
  EXPECT_EQ(error, std::errc::address_in_use);
}

}  // namespace
}  // namespace kepcandidatewindow
