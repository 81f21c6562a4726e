// The scheme's text, inside a scroll view: the text view grows with its lines (a shipped
// scheme's wrapped at the view's width) and keeps the caret in sight as the user types, so
// every line of a long scheme can be reached.
#pragma once

#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/key_event.h"

namespace dpypane {

class SchemeTextView : public platform::ui::TextView {
 public:
  using TextView::TextView;

  // Replaces the text and shows its top.
  void show_text(std::string text);
  // TextView's, then the height again: a read-only text wraps, an editable one keeps its lines.
  void set_editable(bool editable);

  bool key_down(const platform::ui::KeyEvent& event) override;

 private:
  // As tall as its lines, never shorter than the scroll view showing it.
  void fit_to_text();
  // The height the text takes as the view lays it out, with the space above and below it.
  double text_height() const;
  void scroll_caret_to_visible();
};

}  // namespace dpypane
