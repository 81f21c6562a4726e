#include "candidatewindow/app/candidate_page_view.h"

#include <string>

namespace kepcandidatewindow {

CandidatePageView::CandidatePageView(const kepskin::QBorderlessView& page) : page_(page) {
  set_identifier("page");
}

void CandidatePageView::followPage() { set_frame(page_.textArea); }

void CandidatePageView::describe_into(platform::plist::Dictionary& shows) const {
  std::string lines;
  for (const kepskin::QBorderlessView::PageText& text : page_.pageTexts) {
    if (text.box.text.empty()) continue;
    if (!lines.empty()) lines += '\n';
    lines += text.box.text;
  }
  shows.set("text", lines);
}

bool CandidatePageView::text_boxes(std::vector<platform::ui::TextBox>& boxes) const {
  for (const kepskin::QBorderlessView::PageText& text : page_.pageTexts) boxes.push_back(text.box);
  return true;
}

}  // namespace kepcandidatewindow
