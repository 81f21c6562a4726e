// Reading code-table sources into pairs, and the checks that keep pairs the files cannot hold
// out of a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "code_source.h"
#include "codetable_fixture.h"
#include "table_data.h"

namespace {

using codetable::CheckPairs;
using codetable::CodePair;
using codetable::TagSrc;
using codetable_test::ScratchDir;
using codetable_test::write_file;

// (key, value, ordinal, line) of every pair read from `text`.
std::vector<std::tuple<std::string, std::string, unsigned, std::size_t>> pairs_of(const std::string& text) {
  // Writes `text` to a fresh file and reads it with TagSrc, whose result is the number of pairs
  // read; the count must match the pairs returned.
  ScratchDir dir;
  write_file(dir / "source.txt", text);
  std::vector<CodePair> pairs;
  std::string error;
  const long long count = TagSrc(&error, dir / "source.txt", &pairs);
  EXPECT_EQ(count, static_cast<long long>(pairs.size())) << error;
  std::vector<std::tuple<std::string, std::string, unsigned, std::size_t>> out;
  for (const CodePair& p : pairs) out.emplace_back(p.key, p.value, p.ordinal, p.line);
  return out;
}

struct SourceCase {
  const char* name;
  std::string text;
  std::vector<std::tuple<std::string, std::string, unsigned, std::size_t>> pairs;
};

// Lets the test framework print a case by its name instead of its contents.
void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

class SourceLines : public testing::TestWithParam<SourceCase> {};

TEST_P(SourceLines, GiveTheirPairs) { EXPECT_EQ(pairs_of(GetParam().text), GetParam().pairs); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceLines,
    testing::Values(
        SourceCase{"two_values", "ab x y\n", {{"ab", "x", 0, 1}, {"ab", "y", 1, 1}}},
        SourceCase{"runs_of_blanks_and_tabs", "ab  x \t y\n", {{"ab", "x", 0, 1}, {"ab", "y", 1, 1}}},
        SourceCase{"leading_blanks", "  \tab x\n", {{"ab", "x", 0, 1}}},
        SourceCase{"ordinals_count_pairs_over_lines",
                   "a x y\nb z\na w",
                   {{"a", "x", 0, 1}, {"a", "y", 1, 1}, {"b", "z", 2, 2}, {"a", "w", 3, 3}}},
        SourceCase{"comment_empty_and_lone_key", "# a x\n\nab\n   \nb y\n", {{"b", "y", 0, 5}}},
        // Only a "#" as the line's first byte comments it out.
        SourceCase{"indented_hash_is_a_code", " # x\n", {{"#", "x", 0, 1}}},
        SourceCase{"carriage_return_dropped", "ab x\r\nb y\r\n", {{"ab", "x", 0, 1}, {"b", "y", 1, 2}}},
        SourceCase{"utf8_kept_as_typed", "Zh 中 國\n", {{"Zh", "中", 0, 1}, {"Zh", "國", 1, 1}}}),
    [](const testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

// A long line is one line: cutting it into pieces would make codes of its middle.
TEST(SourceLines, LongLineStaysOneLine) {
  std::string line = "k";
  // The values v0 to v149 make 1 + 10×3 + 90×4 + 50×5 = 641 bytes.
  for (int i = 0; i < 150; ++i) line += " v" + std::to_string(i);
  ASSERT_GT(line.size(), 600u);
  const auto pairs = pairs_of(line + "\nn last\n");
  ASSERT_EQ(pairs.size(), 151u);
  for (std::size_t i = 0; i < 150; ++i) {
    EXPECT_EQ(std::get<0>(pairs[i]), "k");
    EXPECT_EQ(std::get<1>(pairs[i]), "v" + std::to_string(i));
  }
  EXPECT_EQ(pairs[150], std::make_tuple(std::string("n"), std::string("last"), 150u, std::size_t{2}));
}

TEST(SourceLines, UnreadableOrOverlongSourceFails) {
  ScratchDir dir;
  std::vector<CodePair> pairs;
  std::string error;
  // A file that cannot be opened gives -1, and the error names its path.
  EXPECT_EQ(TagSrc(&error, dir / "missing.txt", &pairs), -1);
  EXPECT_EQ(error, "Open source file " + (dir / "missing.txt") + " failed!");

  // The second line holds kMaxSourceLineBytes bytes of text plus the code and a blank, so it
  // passes the limit and the error names it.
  write_file(dir / "long.txt", "a x\nk " + std::string(codetable::kMaxSourceLineBytes, 'v') + "\n");
  EXPECT_EQ(TagSrc(&error, dir / "long.txt", &pairs), -1);
  EXPECT_NE(error.find("Line 2"), std::string::npos) << error;
}

TEST(SourceLines, Utf8CheckRefusesMalformedText) {
  ScratchDir dir;
  const std::pair<std::string, bool> cases[] = {
      {"a 中\n", true}, {"a \xD6\xD0\n", false} /* GBK */, {"a \xE4\xB8\n", false} /* cut */,
      {"a \xC0\x80\n", false} /* overlong NUL */, {"a \xED\xA0\x80\n", false} /* surrogate */};
  for (const auto& [text, valid] : cases) {
    write_file(dir / "s.txt", text);
    EXPECT_EQ(codetable::IsUtf8File(dir / "s.txt"), valid) << text;
  }
}

// Every refused line is counted, each named once with its first reason; past a few, the rest
// only by their number.
TEST(CheckPairsTest, EveryRefusedLineIsCountedAndTheFirstFewNamed) {
  // One byte past the 63-byte limit on codes, so every pair that uses it is refused.
  const std::string long_code(64, 'k');
  struct Case {
    std::vector<CodePair> pairs;
    std::vector<std::string> named;
    std::string heading;  // empty: one line, told as it is
    std::string more;
  };
  std::vector<CodePair> many;
  // Eight refused lines, one pair each.
  for (std::size_t line = 1; line <= 8; ++line) many.push_back({long_code, "x", 0, line});
  const Case cases[] = {
      {{{"a", "x", 0, 1}, {long_code, "y", 1, 2}}, {"(line 2)"}, "", ""},
      // Two pairs of one line: the line is named once.
      {{{long_code, "x", 0, 3}, {long_code, "y", 1, 3}, {"it's", "z", 2, 5}, {"b", std::string("n\0", 2), 3, 9}},
       {"(line 3)", "(line 5", "(line 9)"}, "3 lines of the source cannot be built:", ""},
      {many, {"(line 1)", "(line 5)"}, "8 lines of the source cannot be built:", "... and 3 more."},
  };
  for (const Case& test : cases) {
    std::string error;
    EXPECT_FALSE(CheckPairs(test.pairs, 20, &error));
    if (test.heading.empty()) {
      // A single refused line is told as one line of text.
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    } else {
      // The error must start with the heading and a line break.
      EXPECT_EQ(error.rfind(test.heading + "\n", 0), 0u) << error;
    }
    for (const std::string& named : test.named) {
      EXPECT_NE(error.find(named), std::string::npos) << named << ": " << error;
    }
    EXPECT_EQ(error.find("(line 6)"), std::string::npos) << error;
    if (!test.more.empty()) {
      EXPECT_NE(error.find(test.more), std::string::npos) << error;
    }
    // The error holds at most kRefusalsNamed + 1 line breaks, however many lines are refused.
    const std::size_t named_lines = static_cast<std::size_t>(std::count(error.begin(), error.end(), '\n'));
    EXPECT_LE(named_lines, codetable::kRefusalsNamed + 1) << error;
  }
  // The same line twice in the second case is named only once.
  std::string error;
  CheckPairs(cases[1].pairs, 20, &error);
  EXPECT_EQ(error.find("(line 3)"), error.rfind("(line 3)")) << error;
}

struct CheckCase {
  const char* name;
  std::string key;
  std::string value;
  int version;
  const char* error_part;  // nullptr: accepted
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class PairChecks : public testing::TestWithParam<CheckCase> {};

TEST_P(PairChecks, AcceptOrRefuseWithTheLine) {
  const CheckCase& c = GetParam();
  std::vector<CodePair> pairs = {{"a", "x", 0, 1}, {c.key, c.value, 1, 7}};
  std::string error;
  const bool ok = CheckPairs(pairs, c.version, &error);
  if (c.error_part == nullptr) {
    EXPECT_TRUE(ok) << error;
  } else {
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
    EXPECT_NE(error.find("line 7"), std::string::npos) << error;
  }
}

// Codes of up to 63 bytes and texts of up to 179 bytes pass. A quote in a code is refused only at
// version 20, by the index insert, and the key !!a only at version 10, where !!q passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PairChecks,
    testing::Values(
        CheckCase{"code_of_63_bytes", std::string(63, 'k'), "x", 20, nullptr},
        CheckCase{"code_of_64_bytes", std::string(64, 'k'), "x", 20, "longer than 63 bytes"},
        CheckCase{"code_of_64_bytes_v10", std::string(64, 'k'), "x", 10, "longer than 63 bytes"},
        CheckCase{"text_of_179_bytes", "k", std::string(179, 't'), 20, nullptr},
        CheckCase{"text_of_180_bytes", "k", std::string(180, 't'), 20, "longer than 179 bytes"},
        CheckCase{"nul_in_text", "k", std::string("t\0t", 3), 20, "NUL byte"},
        CheckCase{"quote_in_code_v20", "it's", "x", 20, "Insert 'it's' to plug index failed!["},
        CheckCase{"quote_in_code_v10", "it's", "x", 10, nullptr},
        CheckCase{"quote_in_text", "k", "it's", 20, nullptr},
        CheckCase{"first_byte_key_taken_v10", "!!a", "x", 10, "reserved by the index"},
        CheckCase{"first_byte_key_free_v10", "!!q", "x", 10, nullptr},
        CheckCase{"first_byte_key_v20", "!!a", "x", 20, nullptr}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

}  // namespace
