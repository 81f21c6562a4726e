/*
 * Tests how kep-type reads the candidate window program's page from a render folder and repeats it
 * on the terminal. Each test gets a fresh temporary folder named in KEP_RENDER_DIR. It writes a
 * window state through platform::ui::Window, as the window program does, and reads it back with
 * read_window_page. It then checks window_page_line, TypeScreen::draw and same_page against what
 * was read. The hostile-state test overwrites the state file in place, then checks that the next
 * real write is read again.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/imk/candidate_page.h"
#include "platform/testing/hostile_plists.h"
#include "platform/ui/window.h"
#include "type_screen.h"
#include "window_page.h"

namespace kep_type {
namespace {

namespace fs = std::filesystem;
using platform::imk::read_window_page;
using platform::imk::WindowPage;

class WindowPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the name must sit in a writable array, not a
    // string literal.
    char folder[] = "/tmp/kep-type-window.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    render_ = folder;
    // The variable is set only after the folder exists, and TearDown unsets it so it cannot leak
    // into later tests.
    setenv("KEP_RENDER_DIR", folder, 1);
  }
  void TearDown() override {
    unsetenv("KEP_RENDER_DIR");
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(render_, ignored);
  }

  // The candidate window as the window program writes it.
  void write_window(bool visible, std::vector<std::string> labels, int page, int total) {
    platform::ui::Window window("IMKKEPCandidateWindow", "candidate", {10, 10, 40, 20});
    platform::plist::Array shown;
    for (auto& label : labels) shown.emplace_back(label);
    window.show("labels", std::move(shown));
    window.show("page", page);
    window.show("total", total);
    // Only a window ordered to the front reads back as visible; HiddenWindowShowsNoCandidates
    // leaves this out.
    if (visible) window.order_front();
    std::error_code error;
    // An ASSERT in a void helper returns only from the helper, so the calling test goes on after a
    // failed write.
    ASSERT_TRUE(window.display(error)) << error.message();
  }

  fs::path render_;
};

TEST_F(WindowPageTest, LabelsPagesAndPictureOfTheShownWindow) {
  write_window(true, {"1你好", "2你"}, 1, 3);
  std::optional<WindowPage> page = read_window_page(render_);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->visible);
  EXPECT_EQ(page->labels, (std::vector<std::string>{"1你好", "2你"}));
  EXPECT_EQ(page->page, 1);
  EXPECT_EQ(page->total, 3);
  EXPECT_GT(page->sequence, 0u);
  EXPECT_TRUE(fs::exists(page->picture)) << page->picture;
  // The labels are joined as written, with no numbers added; total 3 is above 1, so " (1/3)"
  // follows, then two spaces and the picture path.
  EXPECT_EQ(window_page_line(*page), "1你好 2你 (1/3)  [" + page->picture.string() + "]");
}

// A hostile candidate-window state in the runtime folder, a binary list chaining 70,000 deep or
// doubling at each of 40 levels, reads as no page at once; the page the window writes next is
// read as before.
TEST_F(WindowPageTest, AHostileStateFileReadsAsNoPageAndTheNextPageIsRead) {
  namespace testing_support = platform::testing_support;
  for (const std::string& hostile :
       {testing_support::hostile_binary_chain(), testing_support::hostile_binary_doubling()}) {
    write_window(true, {"1你好"}, 1, 1);
    std::error_code error;
    // This replaces the state file the window just wrote, so the next read meets only the hostile
    // bytes.
    ASSERT_TRUE(platform::files::write_atomic(platform::imk::candidate_state_path(render_),
                                              hostile, error))
        << error.message();
    // The hostile file must give no page at all, not a partial one.
    EXPECT_FALSE(read_window_page(render_));
    // A fresh display writes a well-formed state over the hostile one, which must read normally.
    write_window(true, {"1好"}, 1, 1);
    std::optional<WindowPage> page = read_window_page(render_);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->labels, std::vector<std::string>{"1好"});
  }
}

TEST_F(WindowPageTest, HiddenWindowShowsNoCandidates) {
  write_window(false, {"1你好"}, 1, 1);
  std::optional<WindowPage> page = read_window_page(render_);
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->visible);
  // rfind at position 0 checks a prefix: a hidden window shows "(no candidates)" even though it
  // has a label.
  EXPECT_EQ(window_page_line(*page).rfind("(no candidates)  [", 0), 0u);
}

TEST_F(WindowPageTest, ScreenRepeatsTheWindowProgramsLabelsInsteadOfItsOwnLine) {
  write_window(true, {"1好"}, 1, 1);
  std::optional<WindowPage> page = read_window_page(render_);
  ASSERT_TRUE(page);
  TypeDocument document(64);
  CandidateStrip strip;
  ScreenState state;
  state.document = &document;
  state.strip = &strip;
  state.window_program_serves = true;
  TypeScreen screen;
  // While the window program serves and no page has been read, draw says so instead of listing the
  // strip's candidates.
  EXPECT_NE(screen.draw(state, 200).find("the candidate window shows the candidates"),
            std::string::npos);
  state.window_page = &*page;
  const std::string drawn = screen.draw(state, 200);
  // With one page there is no "(1/1)", so the two spaces and the bracket come right after the
  // label.
  EXPECT_NE(drawn.find("1好  ["), std::string::npos) << drawn;
}

TEST(WindowPageSameTest, AnEqualSequenceWithAnotherPageIsAnotherPage) {
  WindowPage shown;
  shown.visible = true;
  shown.labels = {"1.你好", "2.你"};
  shown.page = 1;
  shown.total = 2;
  shown.sequence = 5;
  EXPECT_TRUE(same_page(shown, shown));
  // A window program started again counts from 1 anew and may reach the same number.
  WindowPage restarted = shown;
  restarted.labels = {"1.中国"};
  // Only the labels differ here, with the sequence still 5, and the pages still count as
  // different.
  EXPECT_FALSE(same_page(shown, restarted));
  restarted = shown;
  restarted.visible = false;
  EXPECT_FALSE(same_page(shown, restarted));
  restarted = shown;
  restarted.sequence = 6;
  // The contents are equal, but a new sequence alone also makes another page.
  EXPECT_FALSE(same_page(shown, restarted));
}

}  // namespace
}  // namespace kep_type
