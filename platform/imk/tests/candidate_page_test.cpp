#include "platform/imk/candidate_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/plist.h"
#include "platform/tests/test_support.h"

namespace platform::imk {
namespace {

namespace fs = std::filesystem;

// A state file as the candidate window writes it, with `shows` as given.
plist::Dictionary window_state(plist::Value shows, bool visible = true) {
  plist::Dictionary state;
  state.set("visible", visible);
  state.set("sequence", 7);
  state.set("shows", std::move(shows));
  return state;
}

plist::Dictionary page_shows(plist::Array labels, int page = 1, int total = 1) {
  plist::Dictionary shows;
  shows.set("labels", std::move(labels));
  shows.set("page", page);
  shows.set("total", total);
  return shows;
}

class CandidatePageTest : public ::testing::Test {
 protected:
  void write_state(const plist::Value& state) {
    std::error_code error;
    fs::create_directories(candidate_state_path(render_.path()).parent_path());
    ASSERT_TRUE(plist::save_atomic(candidate_state_path(render_.path()), state, error))
        << error.message();
  }
  void write_bytes(std::string_view bytes) {
    fs::create_directories(candidate_state_path(render_.path()).parent_path());
    std::ofstream(candidate_state_path(render_.path()), std::ios::binary) << bytes;
  }

  testing_support::TempDir render_;
};

TEST_F(CandidatePageTest, ReadsTheShownPage) {
  write_state(window_state(page_shows({"1.你好", " 2.你"}, 2, 3)));
  std::optional<WindowPage> page = read_window_page(render_.path());
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->visible);
  EXPECT_EQ(page->sequence, 7u);
  EXPECT_EQ(page->labels, (std::vector<std::string>{"1.你好", " 2.你"}));
  EXPECT_EQ(page->page, 2);
  EXPECT_EQ(page->total, 3);
  EXPECT_EQ(page_candidates(*page),
            (std::vector<PageCandidate>{{"1.", "你好"}, {"2.", "你"}}));
  EXPECT_FALSE(page->on_screen) << "a headless state says nothing of a screen";
}

TEST_F(CandidatePageTest, SaysWhetherADisplayShowsTheWindow) {
  for (bool on_screen : {true, false}) {
    plist::Dictionary state = window_state(page_shows({"1.你好"}));
    state.set("onScreen", on_screen);
    write_state(state);
    std::optional<WindowPage> page = read_window_page(render_.path());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->on_screen, on_screen);
  }
}

TEST_F(CandidatePageTest, MissingOrCorruptFilesAreNoPage) {
  EXPECT_FALSE(read_window_page(render_.path())) << "nothing written yet";
  plist::Array ten;
  for (int i = 1; i <= 10; ++i) ten.emplace_back(std::to_string(i) + "字");
  struct Case {
    const char* name;
    std::optional<plist::Value> state;  // nullopt: the bytes below
    std::string bytes;
  };
  const Case cases[] = {
      {"not a property list", std::nullopt, "not a property list"},
      {"cut short", std::nullopt, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>vis"},
      {"binary noise", std::nullopt, std::string("bplist00\xff\xfe\x01\x02", 12)},
      {"an array, not a window state", plist::Value(plist::Array{"1.你好"}), ""},
      {"a label that is a number", plist::Value(window_state(page_shows({"1.你好", 2}))), ""},
      {"a label that is not UTF-8",
       plist::Value(window_state(page_shows({"1.\xe4\xbd", "2.你"}))), ""},
      {"more labels than a page has", plist::Value(window_state(page_shows(ten))), ""},
  };
  for (const Case& c : cases) {
    if (c.state) write_state(*c.state);
    else write_bytes(c.bytes);
    EXPECT_FALSE(read_window_page(render_.path())) << c.name;
  }
}

TEST_F(CandidatePageTest, OddlyTypedFieldsReadAsEmpty) {
  plist::Dictionary shows;
  shows.set("labels", "1.你好");
  shows.set("page", "one");
  shows.set("total", std::int64_t{1} << 40);
  write_state(window_state(shows, false));
  std::optional<WindowPage> page = read_window_page(render_.path());
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->visible);
  EXPECT_TRUE(page->labels.empty());
  EXPECT_EQ(page->page, 0);
  EXPECT_EQ(page->total, 0);
}

TEST(CandidateLabelTest, SplitsTheNumberingFromTheCandidate) {
  struct Case {
    const char* label;
    int number;
    PageCandidate split;
  };
  const Case cases[] = {
      {"1.你好", 1, {"1.", "你好"}},
      {" 2.你", 2, {"2.", "你"}},     // the space before every label but the first
      {"3你", 3, {"3", "你"}},        // the default format: the number, then the text
      {"112倍", 1, {"1", "12倍"}},    // a candidate starting with digits keeps them
      {"23", 2, {"2", "3"}},
      {"(4)好", 4, {"(4)", "好"}},
      {"[5] 号", 5, {"[5]", "号"}},
      {"05、是", 5, {"05、", "是"}},  // zero-padded
      {" 6: hello", 6, {"6:", "hello"}},
      {"7．全角", 7, {"7．", "全角"}},
      {"第8个", 8, {"第8", "个"}},
      {"9.", 9, {"9", "."}},          // a candidate that is a separator stays whole
      {"3、", 3, {"3", "、"}},
      {"5：", 5, {"5", "："}},
      {"4.、", 4, {"4.", "、"}},
      {"你好", 1, {"", "你好"}},     // no number at all
      {"21.好", 1, {"", "21.好"}},    // another number is not this one
      {"", 1, {"", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split_label(c.label, c.number), c.split) << c.label;
  }
}

// What a bus's own candidate list shows beside the page, and the digit a click on a candidate
// types.
TEST(CandidateListHelpersTest, PositionAndSelectionDigit) {
  WindowPage shown;
  shown.visible = true;
  shown.labels = {"1.你好", " 2.你"};
  shown.page = 2;
  shown.total = 3;
  EXPECT_EQ(candidate_page_position(shown), "2/3");
  WindowPage single = shown;
  single.page = single.total = 1;
  EXPECT_EQ(candidate_page_position(single), "") << "a single page says no position";
  WindowPage hidden = shown;
  hidden.visible = false;
  WindowPage full = shown;
  full.labels.assign(kMaxPageCandidates, "x");
  struct Case {
    const WindowPage& page;
    std::size_t index;
    std::optional<std::uint32_t> keysym;
  };
  const Case cases[] = {
      {shown, 0, '1'}, {shown, 1, '2'}, {shown, 2, std::nullopt},
      {full, 8, '9'},  {hidden, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(candidate_selection_keysym(c.page, c.index), c.keysym) << c.index;
  }
}

}  // namespace
}  // namespace platform::imk
