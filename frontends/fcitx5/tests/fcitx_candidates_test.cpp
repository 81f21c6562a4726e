// The server's candidate page as fcitx5's own candidate list.
#include "fcitx_candidates.h"

#include <gtest/gtest.h>

#include <vector>

namespace kep_fcitx5 {
namespace {

using platform::imk::CandidatePage;

// Candidates that begin with what a label format would take for its separator ("、", "：")
// show whole: the list takes the server's candidates as they are.
TEST(FcitxCandidatesTest, ThePageBecomesOnePageOfLabelledCandidates) {
  std::vector<std::uint32_t> typed;
  const CandidatePage page{{{"你好", "1", ""}, {"、", "2", ""}, {"：", "3", ""}, {"拟", "4", "ni"}},
                           1, 2};
  auto list = candidate_list_for(page, [&](fcitx::InputContext*, std::uint32_t keysym) {
    typed.push_back(keysym);
  });
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 4);
  EXPECT_EQ(list->pageSize(), 4);
  EXPECT_EQ(list->totalPages(), 1);
  EXPECT_EQ(list->cursorIndex(), -1) << "the window marks no candidate";
  const char* labels[] = {"1", "2", "3", "4"};
  const char* candidates[] = {"你好", "、", "：", "拟 ni"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list->label(i).toString(), labels[i]) << i;
    EXPECT_EQ(list->candidate(i).text().toString(), candidates[i]) << i;
  }
  // Choosing a candidate types its selection key, whatever the list was asked for first.
  list->candidate(2).select(nullptr);
  list->candidate(0).select(nullptr);
  EXPECT_EQ(typed, (std::vector<std::uint32_t>{'3', '1'}));
}

TEST(FcitxCandidatesTest, ACandidateWithoutAKeyTypesNothing) {
  std::vector<std::uint32_t> typed;
  auto list = candidate_list_for(CandidatePage{{{"好", "10", ""}}, 1, 1},
                                 [&](fcitx::InputContext*, std::uint32_t keysym) {
                                   typed.push_back(keysym);
                                 });
  ASSERT_NE(list, nullptr);
  list->candidate(0).select(nullptr);
  EXPECT_TRUE(typed.empty());
}

TEST(FcitxCandidatesTest, APageWithoutCandidatesIsNoList) {
  const auto ignore = [](fcitx::InputContext*, std::uint32_t) {};
  EXPECT_EQ(candidate_list_for(CandidatePage{}, ignore), nullptr);
  EXPECT_EQ(candidate_list_for(CandidatePage{{}, 1, 1}, ignore), nullptr);
}

}  // namespace
}  // namespace kep_fcitx5
