// The candidate window's page as IBus's lookup table.
#include <gtest/gtest.h>

#include <vector>

#include "ibus_lookup.h"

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

}  // namespace
}  // namespace kep_ibus
