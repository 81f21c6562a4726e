#include "fcitx_candidates.h"

#include <string>
#include <utility>
#include <vector>

namespace kep_fcitx5 {
namespace {

class PageCandidateWord final : public fcitx::CandidateWord {
 public:
  PageCandidateWord(std::string text, std::uint32_t keysym, std::shared_ptr<TypeDigit> type_digit)
      : fcitx::CandidateWord(fcitx::Text(std::move(text))),
        keysym_(keysym),
        type_digit_(std::move(type_digit)) {}
  void select(fcitx::InputContext* context) const override { (*type_digit_)(context, keysym_); }

 private:
  std::uint32_t keysym_;
  std::shared_ptr<TypeDigit> type_digit_;
};

}  // namespace

std::unique_ptr<fcitx::CommonCandidateList> candidate_list_for(
    const platform::imk::WindowPage& page, TypeDigit type_digit) {
  const std::vector<platform::imk::PageCandidate> candidates = platform::imk::page_candidates(page);
  if (!page.visible || page.on_screen || candidates.empty()) return nullptr;
  auto list = std::make_unique<fcitx::CommonCandidateList>();
  auto shared = std::make_shared<TypeDigit>(std::move(type_digit));
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    labels.push_back(candidates[i].label);
    list->append<PageCandidateWord>(candidates[i].text,
                                    *platform::imk::candidate_selection_keysym(page, i), shared);
  }
  list->setLabels(labels);
  list->setPageSize(static_cast<int>(candidates.size()));
  list->setLayoutHint(fcitx::CandidateLayoutHint::Horizontal);
  return list;
}

}  // namespace kep_fcitx5
