/*
 * Checks that readFlatPayload agrees with the full plist parser. For dictionaries written by
 * plist::to_xml it must rebuild the same dictionary. For every other payload it must decline, so
 * that parsePayload still answers what platform::plist::parse does. Each case is compared with
 * parsed_whole.
 */
#include "candidatewindow/protocol/flat_payload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "candidatewindow/protocol/payload_values.h"

namespace kepcandidate {
namespace {

using platform::plist::Dictionary;
using platform::plist::Value;

// What the full reader makes of the payload's dictionary.
std::optional<Dictionary> parsed_whole(std::string_view payload) {
  // The reference result that both readers must match; it is nullopt for a parse failure or a
  // non-dictionary top level.
  std::optional<Value> value = platform::plist::parse(payload);
  if (!value || !value->is_dictionary()) return std::nullopt;
  return *value->as_dictionary();
}

Dictionary dictionary_of(std::vector<std::pair<std::string, Value>> entries) {
  Dictionary dictionary;
  // Later duplicates overwrite earlier ones through set.
  for (auto& [key, value] : entries) dictionary.set(key, std::move(value));
  return dictionary;
}

TEST(FlatPayload, ReadsWhatTheWriterWritesAsTheFullReaderDoes) {
  // Covers a typical page (candidates joined by 0x01), entity and markup characters in keys and
  // text, an empty text, an empty key, tabs and newlines inside text, and the 18-digit bounds of
  // kMaxDigits.
  const std::vector<std::pair<const char*, Dictionary>> cases = {
      {"a page",
       dictionary_of({{"X", Value(std::int64_t{412})},
                      {"Y", Value(std::int64_t{-30})},
                      {"FH", Value(std::int64_t{0})},
                      {"PY", Value("shu'ru")},
                      {"CANDIDATES", Value("输入\x01书\x01数")},
                      {"SHOW_PAGE", Value(true)},
                      {"TRADITIONAL", Value(false)}})},
      {"the writer's entities and markup characters",
       dictionary_of({{"a&b<c>", Value("x &amp; y < z > \"q\" 'r'")}})},
      {"empty text, tabs and line ends inside text",
       dictionary_of({{"EMPTY", Value("")}, {"LINES", Value("one\n\ttwo\n")}, {"", Value("no key")}})},
      {"the widest integers taken here",
       dictionary_of({{"BIG", Value(std::int64_t{999'999'999'999'999'999})},
                      {"SMALL", Value(std::int64_t{-999'999'999'999'999'999})}})},
  };
  for (const auto& [what, dictionary] : cases) {
    // The payload comes from the writer itself, so its layout is exactly the one the flat reader
    // expects.
    const std::string payload = platform::plist::to_xml(Value(dictionary));
    const std::optional<Dictionary> flat = readFlatPayload(payload);
    ASSERT_TRUE(flat) << what << ": not read in the writer's layout\n" << payload;
    EXPECT_EQ(*flat, dictionary) << what;
    // The flat result must equal the source dictionary, the full parser's result, and
    // parsePayload's result.
    EXPECT_EQ(flat, parsed_whole(payload)) << what;
    EXPECT_EQ(parsePayload(payload), parsed_whole(payload)) << what;
  }
}

TEST(FlatPayload, LeavesEverythingElseToTheFullReader) {
  // Repeats the reader's head and tail, so each hand-built case differs only in the entry under
  // test.
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  const std::string tail = "</dict>\n</plist>\n";
  // Builds one tab-indented key line and value line in the writer's shape.
  auto entry = [](std::string key, std::string value) { return "\t<key>" + key + "</key>\n\t" + value + "\n"; };
  // Each case breaks one rule of the flat layout: a value type, an entity, a character, a
  // duplicate, an integer form, the spacing, trailing or missing text, or the top-level form.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"a real", head + entry("ALPHA", "<real>0.5</real>") + tail},
      {"a nested dictionary",
       platform::plist::to_xml(Value(dictionary_of({{"STATUS", Value(dictionary_of({{"a", Value(true)}}))}})))},
      {"an array", head + entry("A", "<array/>") + tail},
      {"a character entity", head + entry("V", "<string>&#x41;</string>") + tail},
      {"a NUL entity", head + entry("V", "<string>a&#0;b</string>") + tail},
      {"a carriage return", head + entry("V", "<string>a\r\nb</string>") + tail},
      {"text that is not UTF-8", head + entry("V", "<string>\xff\xfe</string>") + tail},
      {"a key given twice", head + entry("K", "<true/>") + entry("K", "<false/>") + tail},
      {"an integer with a plus sign", head + entry("N", "<integer>+5</integer>") + tail},
      {"an integer with a leading zero", head + entry("N", "<integer>05</integer>") + tail},
      {"an integer wider than 18 digits", head + entry("N", "<integer>9223372036854775807</integer>") + tail},
      {"a hexadecimal integer", head + entry("N", "<integer>0x10</integer>") + tail},
      {"an empty dictionary", platform::plist::to_xml(Value(Dictionary{}))},
      {"other spacing", head + "  <key>K</key>\n  <true/>\n" + tail},
      {"something after the list", head + entry("K", "<true/>") + tail + "<!-- -->"},
      {"a cut list", head + entry("K", "<string>abc")},
      {"an array at the top", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array/>\n</plist>\n"},
      {"a binary list", std::string("bplist00\xd0\x08\0\0\0\0\0\0\x01\x01\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x09", 42)},
      {"no list", "CANDIDATES=a"},
  };
  for (const auto& [what, payload] : cases) {
    // After the flat reader declines, parsePayload must still equal parse, including nullopt where
    // parse gives no dictionary.
    EXPECT_FALSE(readFlatPayload(payload)) << what;
    EXPECT_EQ(parsePayload(payload), parsed_whole(payload)) << what;
  }
}

}  // namespace
}  // namespace kepcandidate
