/*
 * Implements the page view as a frame that follows the borrowed page's text area and reports the
 * page's non-empty texts, joined by newlines, with the family and size of the last one's font.
 */
#include "candidatewindow/app/candidate_page_view.h"

#include <string>

#include "platform/gfx/text.h"

namespace kepcandidatewindow {

CandidatePageView::CandidatePageView(const kepskin::QBorderlessView& page) : page_(page) {
  set_identifier("page");
}

void CandidatePageView::followPage() { set_frame(page_.textArea); }

void CandidatePageView::describe_into(platform::plist::Dictionary& shows) const {
  std::string lines;
  const platform::gfx::Font* drawn_with = nullptr;
  for (const kepskin::QBorderlessView::PageText& text : page_.pageTexts) {
    if (text.box.text.empty()) continue;
    if (!lines.empty()) lines += '\n';
    lines += text.box.text;
    // Overwritten on each non-empty text, so the font reported is always the last non-empty
    // text's.
    drawn_with = &text.box.font;
  }
  shows.set("text", lines);
  if (drawn_with != nullptr) {
    shows.set("font", platform::gfx::effective_family(*drawn_with));
    shows.set("fontSize", drawn_with->size_px);
  }
}

bool CandidatePageView::text_boxes(std::vector<platform::ui::TextBox>& boxes) const {
  // Unlike describe_into, empty texts are listed here too.
  for (const kepskin::QBorderlessView::PageText& text : page_.pageTexts) boxes.push_back(text.box);
  return true;
}

}  // namespace kepcandidatewindow
