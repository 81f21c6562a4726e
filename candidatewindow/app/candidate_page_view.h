// The candidate page as the window's views see it. The window's content drawer paints the page;
// this view draws nothing, lies over the page's text area and lists the texts drawn there, so
// the window's state says whether each of them shows whole.
#pragma once

#include <vector>

#include "candidatewindow/skin/q_borderless_view.h"
#include "platform/ui/view.h"

namespace kepcandidatewindow {

class CandidatePageView : public platform::ui::View {
 public:
  // `page` must outlive the view.
  explicit CandidatePageView(const kepskin::QBorderlessView& page);

  // Moves over the text area of the page laid out last.
  void followPage();

 protected:
  const char* kind() const override { return "candidate-page"; }
  // "text": the page's texts as drawn, one a line; "font" and "fontSize": the family the last of
  // them (the candidates) is drawn with, as the text library is asked for it, and its size.
  void describe_into(platform::plist::Dictionary& shows) const override;
  bool text_boxes(std::vector<platform::ui::TextBox>& boxes) const override;

 private:
  const kepskin::QBorderlessView& page_;
};

}  // namespace kepcandidatewindow
