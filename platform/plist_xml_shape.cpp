/*
 * Rejects XML property-list text whose array/dict nesting goes past kMaxNesting or whose container
 * tag count passes kMaxXmlContainerTags. measure_nesting walks tag by tag and uses past_markup and
 * its helpers to step over processing instructions, comments, CDATA and declarations, so nothing
 * inside them is counted. check_xml_shape then runs container_tags, a coarser scan of every "<"
 * that ignores markup. Nesting is checked first, so TooDeep is reported ahead of TooLarge.
 */
#include "platform/plist_xml_shape.h"

namespace platform::plist {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Position just past the first `end` at or after `from` that is not inside double quotes.
std::size_t past_unquoted(std::string_view text, std::size_t from, std::string_view end) {
  bool quoted = false;
  // Each quote toggles the state, so an `end` inside "..." is skipped. With an odd number of
  // quotes, everything after the last quote counts as quoted and kNone results.
  for (std::size_t at = from; at < text.size(); ++at) {
    if (text[at] == '"') {
      quoted = !quoted;
    } else if (!quoted && text.substr(at).starts_with(end)) {
      return at + end.size();
    }
  }
  return kNone;
}

// Like past_unquoted, but a quote does not hide `end`; kNone when `end` never appears.
std::size_t past(std::string_view text, std::size_t from, std::string_view end) {
  const std::size_t found = text.find(end, from);
  return found == kNone ? kNone : found + end.size();
}

// A declaration such as <!DOCTYPE ...>: its internal "[...]" part may hold ">".
std::size_t past_declaration(std::string_view text, std::size_t from) {
  bool quoted = false;
  bool in_subset = false;
  // Brackets do not nest: a second "[" keeps in_subset true, and the first "]" clears it. Quotes
  // hide brackets and ">" alike.
  for (std::size_t at = from; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == '[') {
      in_subset = true;
    } else if (c == ']') {
      in_subset = false;
    } else if (c == '>' && !in_subset) {
      return at + 1;
    }
  }
  return kNone;
}

// Skips markup that holds no elements, from `at` (just past "<"); kNone when it never ends.
std::size_t past_markup(std::string_view text, std::size_t at) {
  const std::string_view rest = text.substr(at);
  // `at` indexes the character after "<", so the markup kind is told from that character onward.
  if (rest.starts_with('?')) return past_unquoted(text, at, "?>");
  // The search starts after "!--", so in "<!-->" the comment's own dashes do not close it.
  if (rest.starts_with("!--")) return past(text, at + 3, "-->");
  if (rest.starts_with("![CDATA[")) return past(text, at + 8, "]]>");
  return past_declaration(text, at);
}

bool is_container(std::string_view name) { return name == "array" || name == "dict"; }

std::string_view name_of(std::string_view tag) {
  // The name ends at the first blank, slash or ">": "dict/>" gives "dict" and "array x>" gives
  // "array". With none of these, the whole tag is the name.
  return tag.substr(0, tag.find_first_of(" \t\r\n/>"));
}

std::size_t container_tags(std::string_view text) {
  std::size_t count = 0;
  // Counts only start and self-closing tags, because an end tag begins "</". It is a prefix match
  // that does not skip comments or CDATA.
  for (std::size_t at = text.find('<'); at != kNone; at = text.find('<', at + 1)) {
    const std::string_view rest = text.substr(at + 1);
    if (rest.starts_with("array") || rest.starts_with("dict")) ++count;
  }
  return count;
}

// Nesting as libplist reads the markup; an end tag with nothing open closes nothing.
Shape measure_nesting(std::string_view text) {
  int depth = 0;
  // Each branch leaves `at` just past what it consumed, so the next search resumes there; ++at
  // below steps off the "<".
  for (std::size_t at = text.find('<'); at != kNone; at = text.find('<', at)) {
    ++at;
    if (at >= text.size()) break;
    if (text[at] == '!' || text[at] == '?') {
      at = past_markup(text, at);
      // Unterminated markup stops the scan, and the depth reached so far stands.
      if (at == kNone) break;
      continue;
    }
    const std::size_t end = past_unquoted(text, at, ">");
    if (end == kNone) break;
    const std::string_view tag = text.substr(at, end - at);  // without "<", with ">"
    at = end;
    if (tag.starts_with('/')) {
      // An unmatched end tag at depth zero is ignored, so "</dict><dict>" reaches depth 1.
      if (is_container(name_of(tag.substr(1))) && depth > 0) --depth;
      continue;
    }
    const std::string_view name = name_of(tag);
    // "<dict/>" opens nothing, and non-container tags such as <key> never change depth.
    if (!is_container(name) || tag.ends_with("/>")) continue;
    // Depth is tested on each open, so the first tag that reaches kMaxNesting + 1 stops the scan.
    if (++depth > kMaxNesting) return Shape::TooDeep;
  }
  return Shape::Acceptable;
}

}  // namespace

Shape check_xml_shape(std::string_view text) {
  const Shape nesting = measure_nesting(text);
  if (nesting != Shape::Acceptable) return nesting;
  // Only a count strictly above kMaxXmlContainerTags is TooLarge; a count equal to it is accepted.
  return container_tags(text) > kMaxXmlContainerTags ? Shape::TooLarge : Shape::Acceptable;
}

}  // namespace platform::plist
