// The document line draws the marked text the way the input method asked for it.
#include "type_screen.h"

#include <gtest/gtest.h>

namespace kep_type {
namespace {

using platform::imk::kNotFound64;
using platform::imk::MarkedTextStyle;
using platform::imk::Underline;

std::string drawn_line(Underline underline) {
  TypeDocument document(64);
  document.insert_text("我", {kNotFound64, 0});
  document.set_marked_text("ni'hao", {2, 0}, {kNotFound64, kNotFound64},
                           MarkedTextStyle{underline});
  CandidateStrip strip;
  ScreenState state;
  state.document = &document;
  state.strip = &strip;
  TypeScreen screen;
  const std::string block = screen.draw(state, 80);
  return block.substr(0, block.find("\r\n"));
}

TEST(TypeScreenTest, TheMarkedTextIsUnderlinedAsTheInputMethodAsked) {
  struct Case {
    Underline underline;
    const char* line;
  };
  const Case cases[] = {
      {Underline::Single, "> 我\x1b[4mni\x1b[24m|\x1b[4m'hao\x1b[24m"},
      {Underline::Thick, "> 我\x1b[1;4mni\x1b[22;24m|\x1b[1;4m'hao\x1b[22;24m"},
      {Underline::None, "> 我ni|'hao"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.underline));
    EXPECT_EQ(drawn_line(c.underline), c.line);
  }
}

// The document line on a terminal `columns` wide, with `committed` before the caret and
// `after` following it.
std::string document_line(const std::string& committed, const std::string& after, int columns) {
  TypeDocument document(64);
  document.insert_text(committed + after, {kNotFound64, 0});
  for (std::size_t i = 0; i < after.size(); ++i) document.apply_key("left", "");
  CandidateStrip strip;
  ScreenState state;
  state.document = &document;
  state.strip = &strip;
  TypeScreen screen;
  const std::string block = screen.draw(state, columns);
  return block.substr(0, block.find("\r\n"));
}

TEST(TypeScreenTest, CommittedTextUsesTheWholeWidthOfTheTerminal) {
  const std::string hundred(100, 'a');
  // 160 columns (one kept free): all of it shows.
  EXPECT_EQ(document_line(hundred, "", 160), "> " + hundred + "|");
  // 60 columns: the end before the caret shows, as much as fits.
  EXPECT_EQ(document_line(hundred, "", 60), "> " + std::string(56, 'a') + "|");
  // Text after the caret keeps its share: a quarter of the line at most.
  EXPECT_EQ(document_line(hundred, std::string(40, 'b'), 60),
            "> " + std::string(42, 'a') + "|" + std::string(14, 'b'));
  // Wide characters take two columns and are never cut in half.
  EXPECT_EQ(document_line("你好世界", "", 8), "> 世界|");
}

}  // namespace
}  // namespace kep_type
