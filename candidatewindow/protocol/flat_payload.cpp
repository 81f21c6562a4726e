/*
 * Reads a flat plist XML payload by matching, byte for byte, the text plist::to_xml writes, rather
 * than building libplist's tree. readFlatPayload takes the fixed head, then loops over key and
 * value entries until the fixed tail. Each helper reads from one shared string_view, `rest`, and
 * moves it forward as it consumes text. Any mismatch makes the whole payload nullopt, so the
 * caller parses it with the full reader instead.
 */
#include "candidatewindow/protocol/flat_payload.h"

#include <string>

#include "platform/text.h"

namespace kepcandidate {

namespace {

// Must match exactly, including quoting and line ends; any other declaration or spacing rejects
// the payload.
constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
constexpr std::string_view kTail = "</dict>\n</plist>\n";
// More digits could leave the signed 64-bit range; plist::parse judges those.
constexpr std::size_t kMaxDigits = 18;

// Moves `rest` forward only on a match and leaves it untouched otherwise, so take_value can try
// one prefix after another.
bool take(std::string_view& rest, std::string_view prefix) {
  if (!rest.starts_with(prefix)) return false;
  rest.remove_prefix(prefix.size());
  return true;
}

// The text before `end`, with the writer's entities decoded.
std::optional<std::string> take_text(std::string_view& rest, std::string_view end) {
  // The writer escapes every '<' in text, so the first '<' must begin `end`; any other tag there
  // means nested markup. For example, "a</key>\n" with end "</key>\n" gives at = 1 and raw = "a".
  const std::size_t at = rest.find('<');
  if (at == std::string_view::npos || rest.substr(at, end.size()) != end) return std::nullopt;
  const std::string_view raw = rest.substr(0, at);
  // A carriage return, a NUL or bytes that are not UTF-8 leave the payload to the full parser.
  if (raw.find_first_of(std::string_view("\r\0", 2)) != std::string_view::npos ||
      !platform::text::is_valid_utf8(raw)) {
    return std::nullopt;
  }
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    if (raw[i] != '&') {
      text += raw[i++];
      continue;
    }
    // Only the three entities the writer emits are decoded; numeric references such as "&#x41;"
    // reject the payload. For example, "x &amp; y" becomes "x & y".
    const std::string_view entity = raw.substr(i);
    if (entity.starts_with("&amp;")) {
      text += '&';
      i += 5;
    } else if (entity.starts_with("&lt;") || entity.starts_with("&gt;")) {
      // The second character tells "&lt;" from "&gt;"; both are four bytes long.
      text += entity[1] == 'l' ? '<' : '>';
      i += 4;
    } else {
      return std::nullopt;
    }
  }
  // Moves `rest` forward only after the whole text has decoded, and past the end tag too.
  rest.remove_prefix(at + end.size());
  return text;
}

// An integer as std::to_string writes it.
std::optional<std::int64_t> take_integer(std::string_view& rest) {
  const std::size_t end = rest.find('<');
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view digits = rest.substr(0, end);
  const bool negative = digits.starts_with('-');
  if (negative) digits.remove_prefix(1);
  // Accepts only what std::to_string writes: no sign other than '-', no leading zero, no "-0", and
  // at most 18 digits. With 18 digits the largest value is 999999999999999999, below 2^63, so
  // value * 10 + digit cannot overflow. For example, "-30" gives digits "30", then value 30, then
  // -30.
  if (digits.empty() || digits.size() > kMaxDigits || (digits[0] == '0' && (digits.size() > 1 || negative))) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // Moves to the '<', then requires the closing tag and its newline.
  rest.remove_prefix(end);
  if (!take(rest, "</integer>\n")) return std::nullopt;
  return negative ? -value : value;
}

std::optional<platform::plist::Value> take_value(std::string_view& rest) {
  // Each value line starts with a tab; the four prefixes differ, so the order of the tries does
  // not change the result.
  if (take(rest, "\t<string>")) {
    std::optional<std::string> text = take_text(rest, "</string>\n");
    if (!text) return std::nullopt;
    return platform::plist::Value(std::move(*text));
  }
  if (take(rest, "\t<integer>")) {
    std::optional<std::int64_t> number = take_integer(rest);
    if (!number) return std::nullopt;
    return platform::plist::Value(*number);
  }
  if (take(rest, "\t<true/>\n")) return platform::plist::Value(true);
  if (take(rest, "\t<false/>\n")) return platform::plist::Value(false);
  return std::nullopt;
}

}  // namespace

std::optional<platform::plist::Dictionary> readFlatPayload(std::string_view payload) {
  std::string_view rest = payload;
  if (!take(rest, kHead)) return std::nullopt;
  platform::plist::Dictionary dictionary;
  // Each pass needs one key line and one value line; reaching the tail ends the loop.
  while (!take(rest, kTail)) {
    if (!take(rest, "\t<key>")) return std::nullopt;
    std::optional<std::string> key = take_text(rest, "</key>\n");
    // A repeated key rejects the payload rather than overwriting the earlier entry.
    if (!key || dictionary.find(*key) != nullptr) return std::nullopt;
    std::optional<platform::plist::Value> value = take_value(rest);
    if (!value) return std::nullopt;
    dictionary.set(std::move(*key), std::move(*value));
  }
  // An empty dictionary is written "<dict/>"; this layout always holds an entry.
  if (!rest.empty() || dictionary.empty()) return std::nullopt;
  return dictionary;
}

}  // namespace kepcandidate
