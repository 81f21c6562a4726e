// The candidate window's page as IBus's lookup table, and the watch that follows the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "candidate_page_watch.h"
#include "ibus_lookup.h"
#include "platform/plist.h"
#include "platform/tests/test_support.h"

namespace kep_ibus {
namespace {

using platform::imk::WindowPage;

WindowPage page_of(std::vector<std::string> labels, int page = 1, int total = 1) {
  WindowPage shown;
  shown.visible = true;
  shown.labels = std::move(labels);
  shown.page = page;
  shown.total = total;
  return shown;
}

std::string text_of(IBusText* text) { return text == nullptr ? "(none)" : ibus_text_get_text(text); }

TEST(IbusLookupTest, ThePageBecomesOnePageOfLabelledCandidates) {
  IBusLookupTable* table = lookup_table_for(page_of({"1.你好", " 2.你", " 3.拟"}, 2, 3));
  ASSERT_NE(table, nullptr);
  g_object_ref_sink(table);
  EXPECT_EQ(ibus_lookup_table_get_page_size(table), 3u);
  EXPECT_FALSE(ibus_lookup_table_is_cursor_visible(table));
  ASSERT_EQ(ibus_lookup_table_get_number_of_candidates(table), 3u);
  const char* labels[] = {"1.", "2.", "3."};
  const char* candidates[] = {"你好", "你", "拟"};
  for (guint i = 0; i < 3; ++i) {
    EXPECT_EQ(text_of(ibus_lookup_table_get_label(table, i)), labels[i]) << i;
    EXPECT_EQ(text_of(ibus_lookup_table_get_candidate(table, i)), candidates[i]) << i;
  }
  g_object_unref(table);
  EXPECT_EQ(page_position(page_of({"1.你好"}, 2, 3)), "2/3");
}

TEST(IbusLookupTest, NothingShownIsNoTable) {
  WindowPage hidden = page_of({"1.你好"});
  hidden.visible = false;
  EXPECT_EQ(lookup_table_for(hidden), nullptr);
  EXPECT_EQ(lookup_table_for(page_of({})), nullptr);
  EXPECT_EQ(page_position(page_of({"1.你好"}, 1, 1)), "") << "a single page says no position";
}

TEST(IbusLookupTest, APageTheDisplayShowsIsNoTable) {
  WindowPage on_screen = page_of({"1.你好", " 2.你"});
  on_screen.on_screen = true;
  EXPECT_EQ(lookup_table_for(on_screen), nullptr) << "the candidate window is at the caret";
}

TEST(IbusLookupTest, AClickTypesTheDigitOfItsCandidate) {
  WindowPage hidden = page_of({"1.你好"});
  hidden.visible = false;
  struct Case {
    WindowPage page;
    guint index;
    std::optional<std::uint32_t> keysym;
  };
  const Case cases[] = {
      {page_of({"1.你好", " 2.你"}), 0, '1'},
      {page_of({"1.你好", " 2.你"}), 1, '2'},
      {page_of({"1.你好", " 2.你"}), 2, std::nullopt},
      {page_of({"1", "2", "3", "4", "5", "6", "7", "8", "9"}), 8, '9'},
      {hidden, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(selection_keysym(c.page, c.index), c.keysym) << c.index;
  }
}

class CandidatePageWatchTest : public ::testing::Test {
 protected:
  // Runs the main loop until `pages` holds `count` pages, a minute at most.
  void wait_for_pages(std::size_t count) {
    bool timed_out = false;
    const guint timeout = g_timeout_add_seconds(
        60, [](gpointer flag) { *static_cast<bool*>(flag) = true; return G_SOURCE_REMOVE; },
        &timed_out);
    while (pages.size() < count && !timed_out) g_main_context_iteration(nullptr, TRUE);
    if (!timed_out) g_source_remove(timeout);
    ASSERT_GE(pages.size(), count) << "no page handed on within a minute";
  }

  // The window's state file, replaced whole as the window replaces it.
  void write_page(std::int64_t sequence, bool visible, platform::plist::Array labels) {
    platform::plist::Dictionary shows;
    shows.set("labels", std::move(labels));
    platform::plist::Dictionary state;
    state.set("visible", visible);
    state.set("sequence", sequence);
    state.set("shows", std::move(shows));
    std::error_code error;
    std::filesystem::create_directories(state_path().parent_path());
    ASSERT_TRUE(platform::plist::save_atomic(state_path(), state, error)) << error.message();
  }

  std::filesystem::path state_path() const {
    return platform::imk::candidate_state_path(render_.path());
  }

  platform::testing_support::TempDir render_;
  std::vector<std::optional<WindowPage>> pages;
};

TEST_F(CandidatePageWatchTest, EachNewPageIsHandedOnAndACorruptFileAsNone) {
  // The window program starts after the front end: its folder does not exist yet.
  CandidatePageWatch watch(render_.path(), [this](const std::optional<WindowPage>& page) {
    pages.push_back(page);
  });
  EXPECT_FALSE(watch.current());
  write_page(1, true, {"1.你好", " 2.你"});
  wait_for_pages(1);
  ASSERT_TRUE(pages.back());
  EXPECT_EQ(pages.back()->sequence, 1u);
  EXPECT_EQ(pages.back()->labels.size(), 2u);

  // A write is reported by several events; the page is handed on once all the same.
  write_page(2, false, {});
  wait_for_pages(2);
  ASSERT_TRUE(pages[1]);
  EXPECT_EQ(pages[1]->sequence, 2u) << "the first page was handed on twice";
  EXPECT_FALSE(pages[1]->visible);

  std::ofstream(state_path(), std::ios::trunc) << "<plist><dict><key>vis";
  wait_for_pages(3);
  EXPECT_FALSE(pages[2]) << "a corrupt file shows no page";
}

}  // namespace
}  // namespace kep_ibus
