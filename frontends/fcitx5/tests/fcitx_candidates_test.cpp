// The candidate window's page as fcitx5's own candidate list.
#include "fcitx_candidates.h"

#include <gtest/gtest.h>

#include <vector>

namespace kep_fcitx5 {
namespace {

using platform::imk::WindowPage;

WindowPage page_of(std::vector<std::string> labels) {
  WindowPage shown;
  shown.visible = true;
  shown.labels = std::move(labels);
  return shown;
}

TEST(FcitxCandidatesTest, ThePageBecomesOnePageOfLabelledCandidates) {
  std::vector<std::uint32_t> typed;
  auto list = candidate_list_for(page_of({"1.你好", " 2.你", " 3.拟"}),
                                 [&](fcitx::InputContext*, std::uint32_t keysym) {
                                   typed.push_back(keysym);
                                 });
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 3);
  EXPECT_EQ(list->pageSize(), 3);
  EXPECT_EQ(list->totalPages(), 1);
  EXPECT_EQ(list->cursorIndex(), -1) << "the window marks no candidate";
  const char* labels[] = {"1.", "2.", "3."};
  const char* candidates[] = {"你好", "你", "拟"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list->label(i).toString(), labels[i]) << i;
    EXPECT_EQ(list->candidate(i).text().toString(), candidates[i]) << i;
  }
  // Choosing a candidate types its digit, whatever the list was asked for first.
  list->candidate(2).select(nullptr);
  list->candidate(0).select(nullptr);
  EXPECT_EQ(typed, (std::vector<std::uint32_t>{'3', '1'}));
}

TEST(FcitxCandidatesTest, APageTheDisplayShowsIsNoList) {
  WindowPage on_screen = page_of({"1.你好", " 2.你"});
  on_screen.on_screen = true;
  EXPECT_EQ(candidate_list_for(on_screen, [](fcitx::InputContext*, std::uint32_t) {}), nullptr)
      << "the candidate window is at the caret";
}

TEST(FcitxCandidatesTest, NothingShownIsNoList) {
  WindowPage hidden = page_of({"1.你好"});
  hidden.visible = false;
  const auto ignore = [](fcitx::InputContext*, std::uint32_t) {};
  EXPECT_EQ(candidate_list_for(hidden, ignore), nullptr);
  EXPECT_EQ(candidate_list_for(page_of({}), ignore), nullptr);
}

}  // namespace
}  // namespace kep_fcitx5
