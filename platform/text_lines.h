// The lines of a text file, whatever line ends its writer used.
//
// A line ends at a line feed, at a carriage return followed by a line feed, or at a carriage
// return alone. So a file saved with Unix, Windows or old Mac line ends, or with a mix of them
// (CR CR LF from a conversion done twice), gives the same lines, and no line ever holds a
// carriage return or a line feed: readers that take the rest of a line as a value never pick
// up a stray one.
#pragma once

#include <string_view>
#include <vector>

namespace platform::text {

struct TextLine {
  std::string_view text;  // the line without its end
  bool ended = false;     // false only for a last line that no line end closes
  bool operator==(const TextLine&) const = default;
};

// The lines of `text` in order, viewing into it. An empty text has no lines; a text that ends
// with a line end has no empty line after it.
std::vector<TextLine> split_lines(std::string_view text);

}  // namespace platform::text
