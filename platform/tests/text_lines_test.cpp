/*
 * Tests split_lines, which turns text into TextLine values, each holding a view of the line and
 * whether a line end closed it. LF, CRLF and a lone CR each end a line. CR CR LF and LF CR give a
 * line end followed by an empty line, and a final line with no end is marked false.
 */
#include "platform/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::text {
namespace {

using Lines = std::vector<TextLine>;

// Trailing line ends add no extra empty line: "a\r" gives only {"a", true}, and empty text gives
// no lines.
TEST(TextLinesTest, EveryKindOfLineEndEndsALineAndStaysOutOfIt) {
  const struct {
    const char* name;
    std::string text;
    Lines lines;
  } cases[] = {
      {"empty", "", {}},
      {"line feeds", "a b\nc d\n", {{"a b", true}, {"c d", true}}},
      {"Windows line ends", "a b\r\nc d\r\n", {{"a b", true}, {"c d", true}}},
      {"carriage returns alone", "a b\rc d\r", {{"a b", true}, {"c d", true}}},
      {"CR CR LF: a line end, then an empty line", "a b\r\r\nc d\r\r\n",
       {{"a b", true}, {"", true}, {"c d", true}, {"", true}}},
      {"LF CR: a line end, then an empty line", "a\n\rb", {{"a", true}, {"", true}, {"b", false}}},
      {"a stray carriage return inside a line", "a\rb\n", {{"a", true}, {"b", true}}},
      {"no final line end", "a\nb", {{"a", true}, {"b", false}}},
      {"a last carriage return", "a\r", {{"a", true}}},
      {"empty lines", "\n\n\r\n\r", {{"", true}, {"", true}, {"", true}, {"", true}}},
      {"a zero byte is text", std::string("a\0b\n", 4), {{std::string_view("a\0b", 3), true}}},
  };
  for (const auto& c : cases) {
    const Lines lines = split_lines(c.text);
    EXPECT_EQ(lines, c.lines) << c.name;
    for (const TextLine& line : lines) {
      // No line's text ever contains a CR or LF.
      EXPECT_EQ(line.text.find_first_of("\r\n"), std::string_view::npos) << c.name;
    }
  }
}

// Lines are views into the caller's string, so the text must outlive them; "two" starts at offset
// 5, after the three letters of "one" and its CR LF.
TEST(TextLinesTest, LinesViewIntoTheText) {
  const std::string text = "one\r\ntwo";
  const Lines lines = split_lines(text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text.data(), text.data());
  EXPECT_EQ(lines[1].text.data(), text.data() + 5);
}

}  // namespace
}  // namespace platform::text
