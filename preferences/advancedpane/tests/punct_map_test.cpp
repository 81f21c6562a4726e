// The punctuation map's rules, straight from the pane's code: the built-in map, the reading of
// hand-written files, the value rules and the atomic write.
#include "preferences/advancedpane/punct_map.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/tests/test_support.h"
#include "preferences/panekit/testing/pane_fixture.h"

namespace advpane {
namespace {

namespace fs = std::filesystem;

// Asserts that the built-in map yields 32 rows, each a single byte that std::ispunct accepts,
// ending at "!" and "~". In the C locale, ASCII has exactly 32 punctuation bytes, running from '!'
// to '~'.
TEST(PunctMapTest, TheBuiltInMapIsTheThirtyTwoPunctuationKeysInCodeOrder) {
  const std::vector<KeyRow> rows = rows_of(default_key_map());
  ASSERT_EQ(rows.size(), 32u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].key.size(), 1u);
    const unsigned char key = rows[i].key[0];
    EXPECT_TRUE(std::ispunct(key)) << rows[i].key;
    if (i > 0) {
      // A strict less-than on neighbours proves both that the rows rise by byte value and that no
      // key appears twice.
      EXPECT_LT(static_cast<unsigned char>(rows[i - 1].key[0]), key);
    }
  }
  EXPECT_EQ(rows.front(), (KeyRow{"!", "！"}));
  EXPECT_EQ(rows.back(), (KeyRow{"~", "～"}));
  // Every value fits its own rule, so the built-in map always saves.
  for (const KeyRow& row : rows)
    EXPECT_EQ(check_value(row.key, row.value), ValueCheck::Fits) << row.key;
}

// One hand-written file text, with what laying it over the built-in map should change and how many
// of its lines should be refused.
struct OverlayCase {
  const char* name;
  std::string file;
  // What the overlay changes in the built-in map: key, value ("" for no row).
  std::vector<KeyRow> changes;
  // How many lines overlay_punct_text is expected to report as refused; lines that are refused
  // leave their slot as it was.
  std::size_t refused;
};

TEST(PunctMapTest, AFileIsLaidOverTheBuiltInMapLineByLine) {
  // The cases set the reader's rules. A final line is refused as ", x" but accepted as ", x\n".
  // The second byte is skipped whatever it is, so a tab works as a separator. Trailing carriage
  // returns are stripped, and a value made only of them counts as no value. 31 value bytes are
  // kept but 32 are refused. Refused lines never stop the lines after them from applying.
  const std::vector<OverlayCase> cases = {
      {"one line", ", .\n", {{",", "."}}, 0},
      {"a key outside the punctuation keys", "a b\n", {}, 1},
      {"a blank key", "  b\n", {}, 1},
      {"a last line of three bytes", ", x", {}, 1},
      {"three bytes with their line feed", ", x\n", {{",", "x"}}, 0},
      {"the later line wins", ", x\n, y\n", {{",", "y"}}, 0},
      {"the separator is not looked at", ",\tx\n", {{",", "x"}}, 0},
      {"Windows line ends", ", 。\r\n; ；\r\n", {{",", "。"}, {";", "；"}}, 0},
      {"a Windows line end on a short value", ", x\r\n", {{",", "x"}}, 0},
      {"carriage returns alone", ", 。\r; ；\r", {{",", "。"}, {";", "；"}}, 0},
      {"CR CR LF", ", 。\r\r\n; ；\r\r\n", {{",", "。"}, {";", "；"}}, 0},
      {"nothing but carriage returns after the separator", ", \r\r\n", {}, 1},
      {"a key without a value", "\n\n,\n, \n,\r\n", {}, 3},
      {"a key above 127", "\xC0 x\n. y\n", {{".", "y"}}, 1},
      {"key zero", std::string("\0 x\n", 4), {}, 1},
      {"a 31-byte value", ", " + std::string(31, 'v') + "\n", {{",", std::string(31, 'v')}}, 0},
      {"a 32-byte value", ", " + std::string(32, 'v') + "\n", {}, 1},
      {"invalid UTF-8", ", \xff\xfe\n? \xe3\x80\n! ok\n", {{"!", "ok"}}, 2},
  };
  // Each case starts from a fresh built-in map and builds its expectation separately. Both maps
  // are compared through rows_of, so only the rows they produce matter.
  for (const OverlayCase& c : cases) {
    KeyMapperItems expected = default_key_map();
    // The slots are indexed by the key's byte value, so a change to "," replaces the value held at
    // that byte.
    for (const KeyRow& change : c.changes)
      expected[static_cast<unsigned char>(change.key[0])] = change.value;
    KeyMapperItems slots = default_key_map();
    const std::vector<RefusedLine> refused = overlay_punct_text(c.file, slots);
    EXPECT_EQ(rows_of(slots), rows_of(expected)) << c.name;
    EXPECT_EQ(refused.size(), c.refused) << c.name;
  }
}

TEST(PunctMapTest, RefusedLinesAreNamedByTheirNumber) {
  KeyMapperItems slots = default_key_map();
  const std::vector<RefusedLine> refused = overlay_punct_text(
      ", ok\n\xC0 x\n" + std::string(". ") + std::string(40, 'x') + "\na b\n;\n", slots);
  ASSERT_EQ(refused.size(), 4u);
  const struct {
    int line;
    const char* why;
  } expected[] = {{2, "192"}, {3, "40"}, {4, "\"a\" is not a punctuation key"}, {5, "no value"}};
  for (std::size_t i = 0; i < refused.size(); ++i) {
    EXPECT_EQ(refused[i].line, expected[i].line);
    EXPECT_NE(refused[i].why.find(expected[i].why), std::string::npos) << refused[i].why;
  }
  const std::string told = skipped_lines_text(refused);
  EXPECT_EQ(told.rfind("Line 2: ", 0), 0u) << told;
  EXPECT_NE(told.find("\nLine 5: it holds a key but no value."), std::string::npos) << told;

  // Many are counted past the first few.
  std::vector<RefusedLine> many;
  for (int line = 1; line <= 20; ++line) many.push_back({line, "why"});
  const std::string counted = skipped_lines_text(many);
  EXPECT_NE(counted.find("Line 8: why."), std::string::npos) << counted;
  EXPECT_EQ(counted.find("Line 9:"), std::string::npos) << counted;
  EXPECT_NE(counted.find("and 12 more."), std::string::npos) << counted;
}

// Only the 32 punctuation keys make rows: a file's other keys are refused, and what saving
// writes reads back as it was.
TEST(PunctMapTest, OnlyPunctuationKeysMakeRows) {
  // Starts at 1 because byte zero is refused as a key, as the "key zero" overlay case shows.
  for (int code = 1; code < 128; ++code) {
    const bool punctuation = std::ispunct(code) != 0;
    EXPECT_EQ(is_punctuation_key(static_cast<unsigned char>(code)), punctuation) << code;
  }
  KeyMapperItems slots = default_key_map();
  // The letter and digit lines are refused, and only ", y" is applied, so the row count stays at
  // 32.
  overlay_punct_text("a b\n0 x\n, y\n", slots);
  const std::vector<KeyRow> rows = rows_of(slots);
  EXPECT_EQ(rows.size(), 32u);
  // Writing the rows with punct_text and reading them back gives no refused lines and the same
  // rows, so saved text always reads back unchanged.
  KeyMapperItems again;
  EXPECT_TRUE(overlay_punct_text(punct_text(rows), again).empty());
  EXPECT_EQ(rows_of(again), rows);
}

// Each key has its own rule, counted in UTF-16 units. "<" and "\"" need exactly two. "." needs one
// or two, so an empty value fails too. The line-break check wins over length: "《\r\n〈" is four
// units long but still reports HoldsLineBreak.
TEST(PunctMapTest, ValuesAreCountedInUtf16UnitsAgainstTheKeysRule) {
  struct Case {
    const char* key;
    const char* value;
    ValueCheck check;
  };
  const std::vector<Case> cases = {
      {"<", "《", ValueCheck::NeedsTwo},
      {"<", "《〈", ValueCheck::Fits},
      {"<", "《〈《", ValueCheck::NeedsTwo},
      {"\"", "“", ValueCheck::NeedsTwo},
      {".", "。。。", ValueCheck::NeedsOneOrTwo},
      {".", "", ValueCheck::NeedsOneOrTwo},
      {"_", "——", ValueCheck::Fits},
      {",", "x", ValueCheck::Fits},
      // Outside the Basic Multilingual Plane a character counts two.
      {",", "\xF0\xA0\x80\x80", ValueCheck::Fits},
      {",", "a\xF0\xA0\x80\x80", ValueCheck::NeedsOneOrTwo},
      {"{", "\xF0\xA0\x80\x80", ValueCheck::Fits},
      // A line break would end the value's line in the file.
      {",", "，\r", ValueCheck::HoldsLineBreak},
      {",", "\n", ValueCheck::HoldsLineBreak},
      {"<", "《\r\n〈", ValueCheck::HoldsLineBreak},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check_value(c.key, c.value), c.check) << c.key << " " << c.value;
  }
  // A four-byte UTF-8 sequence counts two units. "·¥" is four bytes but counts two, so length is
  // measured in units, not bytes.
  EXPECT_EQ(utf16_length("\xF0\xA0\x80\x80"), 2u);
  EXPECT_EQ(utf16_length("·¥"), 2u);
  // Each failed check maps to the key of its error message.
  EXPECT_EQ(std::string(value_error_key(ValueCheck::NeedsTwo)), "ERROR_MAPKEY_LENGTH2");
  EXPECT_EQ(std::string(value_error_key(ValueCheck::NeedsOneOrTwo)), "ERROR_MAPKEY_LENGTH");
  EXPECT_EQ(std::string(value_error_key(ValueCheck::HoldsLineBreak)), "ERROR_MAPKEY_LINE_BREAK");
}

// The write creates missing folders, and the file's own folder gets mode 0700. Afterwards only the
// file itself is there, with no temporary left beside it.
TEST(PunctMapTest, TheFileIsWrittenWholeOrNotAtAll) {
  platform::testing_support::TempDir temp;
  const fs::path file = temp.path() / "home/Library/KEP/punct.def";
  std::error_code error;
  ASSERT_TRUE(write_punct_file(file, "! x\n", error)) << error.message();
  EXPECT_EQ(panekit_test::read_file(file), "! x\n");
  EXPECT_EQ(panekit_test::names_in(file.parent_path()), std::vector<std::string>{"punct.def"});
  struct stat folder {};
  ASSERT_EQ(::stat(file.parent_path().c_str(), &folder), 0);
  // Masking with 0777 drops the file-type bits before comparing the permissions.
  EXPECT_EQ(folder.st_mode & 0777, 0700u);

  // A folder in the file's place cannot be replaced: the write fails and leaves no trace.
  const fs::path blocked = temp.path() / "blocked/punct.def";
  // A non-empty folder named punct.def cannot be renamed over. The write must fail, set `error`,
  // and leave that folder as its only entry.
  fs::create_directories(blocked / "inside");
  EXPECT_FALSE(write_punct_file(blocked, "! x\n", error));
  EXPECT_TRUE(error);
  EXPECT_EQ(panekit_test::names_in(blocked.parent_path()), std::vector<std::string>{"punct.def"});
  // An empty path is refused as well.
  EXPECT_FALSE(write_punct_file({}, "! x\n", error));
}

}  // namespace
}  // namespace advpane
