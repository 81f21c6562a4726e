/*
 * Checks how the candidate window's state file, a property list under the render folder, is read
 * back into a page, and two helpers that format a page's position and pick the key a candidate's
 * label types. The fixture tests write the file, either as a plist through write_state or as raw
 * bytes through write_bytes, and then call read_window_page on the same folder. A missing,
 * unparsable or malformed file is expected to give no page at all. Fields of the wrong type inside
 * an otherwise valid state are expected to read as empty or zero while the page is still returned.
 */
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
  // The sequence is always 7, so ReadsTheShownPage can expect it. Visible defaults to true, and
  // only OddlyTypedFieldsReadAsEmpty passes false.
  plist::Dictionary state;
  state.set("visible", visible);
  state.set("sequence", 7);
  state.set("shows", std::move(shows));
  return state;
}

// Builds the nested shows dictionary; the defaults of page 1 of 1 stand for a single page.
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
    // The state file's folder is made first because a fresh temporary directory holds nothing. On
    // failure the assertion records a fatal failure with save_atomic's message and returns from
    // this helper.
    fs::create_directories(candidate_state_path(render_.path()).parent_path());
    ASSERT_TRUE(plist::save_atomic(candidate_state_path(render_.path()), state, error))
        << error.message();
  }
  void write_bytes(std::string_view bytes) {
    // Raw bytes bypass plist::save_atomic, so the reader meets them exactly as given.
    fs::create_directories(candidate_state_path(render_.path()).parent_path());
    std::ofstream(candidate_state_path(render_.path()), std::ios::binary) << bytes;
  }

  // Each test gets its own fixture and so its own temporary folder, and no state file carries over
  // between tests.
  testing_support::TempDir render_;
};

TEST_F(CandidatePageTest, ReadsTheShownPage) {
  write_state(window_state(page_shows({"1.你好", " 2.你"}, 2, 3)));
  // The labels are expected back exactly as stored, including the leading space of the second one,
  // with page 2 of 3 as written.
  std::optional<WindowPage> page = read_window_page(render_.path());
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->visible);
  EXPECT_EQ(page->sequence, 7u);
  EXPECT_EQ(page->labels, (std::vector<std::string>{"1.你好", " 2.你"}));
  EXPECT_EQ(page->page, 2);
  EXPECT_EQ(page->total, 3);
  EXPECT_FALSE(page->on_screen) << "a headless state says nothing of a screen";
}

TEST_F(CandidatePageTest, SaysWhetherADisplayShowsTheWindow) {
  // Each pass overwrites the same file, so the second read sees onScreen false and not the earlier
  // true.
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
  // This runs before anything is written, so read_window_page meets no file at all.
  EXPECT_FALSE(read_window_page(render_.path())) << "nothing written yet";
  plist::Array ten;
  // Ten labels, more than the reader is expected to take for one page.
  for (int i = 1; i <= 10; ++i) ten.emplace_back(std::to_string(i) + "字");
  struct Case {
    const char* name;
    std::optional<plist::Value> state;  // nullopt: the bytes below
    std::string bytes;
  };
  // The first three cases are raw bytes and the rest are valid property lists. Every case is
  // expected to give no page, so one bad label or too many labels rejects the whole state rather
  // than reading as empty.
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
    // An engaged state goes through write_state; otherwise the raw bytes are written. Each case
    // replaces the previous file.
    if (c.state) write_state(*c.state);
    else write_bytes(c.bytes);
    EXPECT_FALSE(read_window_page(render_.path())) << c.name;
  }
}

TEST_F(CandidatePageTest, OddlyTypedFieldsReadAsEmpty) {
  plist::Dictionary shows;
  // Here labels is a string, page is a string, and total is 1 << 40 (1099511627776), too large for
  // the int page count. Unlike a bad label inside the array, these are expected to read as empty
  // or 0 while the page itself is still returned.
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

// What a bus's own candidate list shows beside the server's page, and the key a click on a
// candidate types: its label's, whatever the candidate's text begins with.
TEST(CandidateListHelpersTest, PositionAndSelectionKey) {
  // Three candidates on page 2 of 3, so the position reads "2/3", and each candidate's label is a
  // single digit.
  CandidatePage shown{{{"你好", "1", ""}, {"、", "2", ""}, {"：", "3", ""}}, 2, 3};
  EXPECT_EQ(candidate_page_position(shown), "2/3");
  CandidatePage single = shown;
  single.page = single.total = 1;
  EXPECT_EQ(candidate_page_position(single), "") << "a single page says no position";
  CandidatePage unnumbered = shown;
  unnumbered.page = unnumbered.total = 0;
  EXPECT_EQ(candidate_page_position(unnumbered), "") << "page numbers off say no position";
  // The labels here are empty, two characters, a space and a non-ASCII character, and each case
  // expects no keysym for them.
  CandidatePage odd{{{"a", "", ""}, {"b", "10", ""}, {"c", " ", ""}, {"d", "好", ""}}, 1, 1};
  struct Case {
    const CandidatePage& page;
    std::size_t index;
    std::optional<std::uint32_t> keysym;
  };
  // Index 3 of shown lies past its three candidates, and CandidatePage{} has none, so both expect
  // nullopt. Otherwise the keysym is the label's character: index 1 gives '2' from label "2", not
  // anything from its text "、".
  const Case cases[] = {
      {shown, 0, '1'},          {shown, 1, '2'},          {shown, 2, '3'},
      {shown, 3, std::nullopt}, {odd, 0, std::nullopt},   {odd, 1, std::nullopt},
      {odd, 2, std::nullopt},   {odd, 3, std::nullopt},   {CandidatePage{}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(candidate_selection_keysym(c.page, c.index), c.keysym) << c.index;
  }
}

}  // namespace
}  // namespace platform::imk
