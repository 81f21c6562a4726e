/*
 * Builds one fcitx5 candidate list from the server's page: each word carries its whole text and
 * the keysym that selects it, and selecting a word types that key through one TypeKey shared by
 * all of the page's words.
 */
#include "fcitx_candidates.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/imk/candidate_page.h"

namespace kep_fcitx5 {
namespace {

class PageCandidateWord final : public fcitx::CandidateWord {
 public:
  PageCandidateWord(std::string text, std::optional<std::uint32_t> keysym,
                    std::shared_ptr<TypeKey> type_key)
      : fcitx::CandidateWord(fcitx::Text(std::move(text))),
        keysym_(keysym),
        type_key_(std::move(type_key)) {}
  void select(fcitx::InputContext* context) const override {
    // A candidate that has no selection keysym does nothing when it is chosen.
    if (keysym_) (*type_key_)(context, *keysym_);
  }

 private:
  std::optional<std::uint32_t> keysym_;
  std::shared_ptr<TypeKey> type_key_;
};

}  // namespace

std::unique_ptr<fcitx::CommonCandidateList> candidate_list_for(
    const platform::imk::CandidatePage& page, TypeKey type_key) {
  if (page.candidates.empty()) return nullptr;
  auto list = std::make_unique<fcitx::CommonCandidateList>();
  // One copy of `type_key` for the whole list, shared by every word so it lives as long as the
  // last word that holds it.
  auto shared = std::make_shared<TypeKey>(std::move(type_key));
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < page.candidates.size(); ++i) {
    labels.push_back(page.candidates[i].label);
    list->append<PageCandidateWord>(platform::imk::candidate_list_text(page.candidates[i]),
                                    platform::imk::candidate_selection_keysym(page, i), shared);
  }
  list->setLabels(labels);
  // The page size is the candidate count, so the server's page is exactly one fcitx5 page: with
  // five candidates, the page size is five and fcitx5 does no paging of its own.
  list->setPageSize(static_cast<int>(page.candidates.size()));
  list->setLayoutHint(fcitx::CandidateLayoutHint::Horizontal);
  return list;
}

}  // namespace kep_fcitx5
