// One input context of a desktop application as the client library sees it: the server's
// marked text turned into what a desktop bus shows (characters, not UTF-16 units), inserted
// text passed on, and the caret rectangle kept from the front end's last cursor location.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/imk/client.h"

namespace platform::imk {

// Marked text as a desktop bus shows it.
struct Preedit {
  std::string text;          // UTF-8; empty removes the preedit
  std::size_t cursor = 0;    // in characters (code points)
  Underline underline = Underline::Single;
  friend bool operator==(const Preedit&, const Preedit&) = default;
};

// Where the text of a context goes.
class DesktopSink {
 public:
  virtual ~DesktopSink() = default;
  virtual void show_preedit(const Preedit& preedit) = 0;
  virtual void commit_text(std::string_view text) = 0;
  // The server's candidate page, in order with the preedit; no candidates hides the list.
  virtual void show_candidates(const CandidatePage& page) = 0;
  // The focused context has just got its server context: at its focus, with a key, or when a
  // server started meanwhile answered. A front end shows the server's menu for it here.
  virtual void focused_context_served() {}
};

// The number of characters in the first `units` UTF-16 units of `utf8` (all of them when it
// has fewer; a unit inside a pair counts the character whole).
std::size_t characters_in_utf16_units(std::string_view utf8, std::uint64_t units);

class DesktopDocument final : public Document {
 public:
  DesktopDocument(DesktopSink& sink, double screen_height)
      : sink_(sink), screen_height_(screen_height) {}

  // The caret as the application last gave it: top-left origin, y downwards.
  void set_caret(double x, double y, double width, double height);

  // Shows `text` as plain marked text, cursor at its end (the letters of a composition held
  // while no server answers), without candidates; "" removes what is shown.
  void show_text(std::string_view text);
  // Whether marked text is shown, which, and how many texts were committed so far.
  bool composing() const { return !marked_.empty(); }
  const std::string& marked_text() const { return marked_; }
  std::size_t commits() const { return commits_; }

  void set_marked_text(std::string_view text, Range selection, Range replacement,
                       MarkedTextStyle style) override;
  // Removes the marked text, if shown, before the text is committed.
  void insert_text(std::string_view text, Range replacement) override;
  // A bus does not show the document's text: no selection or substring to tell.
  std::optional<Range> selected_range() override { return std::nullopt; }
  std::optional<std::string> substring(Range) override { return std::nullopt; }
  // The caret's rectangle, bottom-left origin; none before the application gave one.
  std::optional<Rect> line_rect(std::uint64_t index) override;
  bool line_rect_is_fixed() const override { return true; }
  void show_candidates(const CandidatePage& page) override;

 private:
  // Passes `preedit` on and keeps its text as the marked text.
  void show_preedit(Preedit preedit);

  DesktopSink& sink_;
  double screen_height_;
  std::optional<Rect> caret_;
  std::string marked_;
  std::size_t commits_ = 0;
  bool candidates_shown_ = false;
};

}  // namespace platform::imk
