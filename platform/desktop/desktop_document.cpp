#include "platform/desktop/desktop_document.h"

#include "platform/text.h"

namespace platform::imk {

std::size_t characters_in_utf16_units(std::string_view utf8, std::uint64_t units) {
  std::size_t characters = 0;
  std::uint64_t counted = 0;
  for (std::size_t at = 0; at < utf8.size() && counted < units; ++characters) {
    const std::size_t length = text::utf8_sequence_length(static_cast<unsigned char>(utf8[at]));
    // Four-byte sequences are beyond the basic plane: a surrogate pair in UTF-16.
    counted += length == 4 ? 2 : 1;
    at += length == 0 ? 1 : length;
  }
  return characters;
}

void DesktopDocument::set_caret(double x, double y, double width, double height) {
  caret_ = Rect{x, screen_height_ - (y + height), width, height};
}

void DesktopDocument::show_text(std::string_view text) {
  // The server that showed candidates is gone or done with them.
  if (candidates_shown_) show_candidates({});
  show_preedit({std::string(text), characters_in_utf16_units(text, text.size()),
                Underline::Single});
}

void DesktopDocument::set_marked_text(std::string_view text, Range selection, Range,
                                      MarkedTextStyle style) {
  show_preedit(
      {std::string(text), characters_in_utf16_units(text, selection.location), style.underline});
}

void DesktopDocument::show_preedit(Preedit preedit) {
  // Every preedit costs the bus a round through its daemon, and a commit is followed by the
  // server's own "" and the session's: nothing shown is not removed again.
  if (preedit.text.empty() && marked_.empty()) return;
  marked_ = preedit.text;
  sink_.show_preedit(preedit);
}

void DesktopDocument::insert_text(std::string_view text, Range) {
  // Inserted text takes the place of the marked text, which the server does not clear itself.
  show_preedit({});
  ++commits_;
  sink_.commit_text(text);
}

void DesktopDocument::show_candidates(const CandidatePage& page) {
  candidates_shown_ = !page.candidates.empty();
  sink_.show_candidates(page);
}

std::optional<Rect> DesktopDocument::line_rect(std::uint64_t) { return caret_; }

}  // namespace platform::imk
