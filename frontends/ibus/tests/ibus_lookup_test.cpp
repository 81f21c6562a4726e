// The server's candidate page as IBus's lookup table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ibus_lookup.h"

namespace kep_ibus {
namespace {

using platform::imk::CandidatePage;

std::string text_of(IBusText* text) { return text == nullptr ? "(none)" : ibus_text_get_text(text); }

// Candidates that begin with what a label format would take for its separator ("、", "：")
// show whole: the table takes the server's candidates as they are.
TEST(IbusLookupTest, ThePageBecomesOnePageOfLabelledCandidates) {
  const CandidatePage page{{{"你好", "a", ""}, {"、", "b", ""}, {"：", "c", ""}, {"拟", "d", "ni"}},
                           2, 3};
  IBusLookupTable* table = lookup_table_for(page);
  ASSERT_NE(table, nullptr);
  g_object_ref_sink(table);
  EXPECT_EQ(ibus_lookup_table_get_page_size(table), 4u);
  EXPECT_FALSE(ibus_lookup_table_is_cursor_visible(table));
  ASSERT_EQ(ibus_lookup_table_get_number_of_candidates(table), 4u);
  const char* labels[] = {"a", "b", "c", "d"};
  const char* candidates[] = {"你好", "、", "：", "拟 ni"};
  for (guint i = 0; i < 4; ++i) {
    EXPECT_EQ(text_of(ibus_lookup_table_get_label(table, i)), labels[i]) << i;
    EXPECT_EQ(text_of(ibus_lookup_table_get_candidate(table, i)), candidates[i]) << i;
  }
  g_object_unref(table);
}

// The panels number a table without labels 1 to 9, then 0: such labels are not sent; any other
// labelling is sent whole.
TEST(IbusLookupTest, LabelsThatNumberThePageAsThePanelsDoAreLeftToThem) {
  struct Case {
    std::vector<std::string> labels;
    bool sent;
  };
  const std::vector<Case> cases = {
      {{"1", "2", "3"}, false},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}, false},
      {{"2", "3", "4"}, true},
      {{"1", "2", "4"}, true},
      {{"1.", "2.", "3."}, true},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, true},
  };
  for (const Case& c : cases) {
    CandidatePage page{{}, 1, 1};
    for (const std::string& label : c.labels) page.candidates.push_back({"字", label, ""});
    IBusLookupTable* table = lookup_table_for(page);
    ASSERT_NE(table, nullptr);
    g_object_ref_sink(table);
    EXPECT_EQ(ibus_lookup_table_get_number_of_candidates(table), c.labels.size());
    for (guint i = 0; i < c.labels.size(); ++i) {
      EXPECT_EQ(text_of(ibus_lookup_table_get_label(table, i)), c.sent ? c.labels[i] : "(none)")
          << c.labels[0] << " " << i;
    }
    g_object_unref(table);
  }
}

TEST(IbusLookupTest, APageWithoutCandidatesIsNoTable) {
  EXPECT_EQ(lookup_table_for(CandidatePage{}), nullptr);
  EXPECT_EQ(lookup_table_for(CandidatePage{{}, 1, 1}), nullptr);
}

}  // namespace
}  // namespace kep_ibus
