/*
 * Checks the dan table the generator writes. build_dan_rows fills each syllable row of
 * sentence::kSyllableTexts with its characters by falling weight, cut to sentence::kDanRowMax, and
 * write_pydan writes one scrambled line per row plus a spare row. Each line is the row's syllable
 * text followed by its characters' GBK bytes, and decodeline undoes the scrambling in place.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "sentenceparser/core/dan_table.h"
#include "sentenceparser/core/line_scramble.h"
#include "sentenceparser/core/syllable_list.h"
#include "tavgen_fixture.h"
#include "tools/kep-tavgen/dan_rows.h"

namespace tavgen {
namespace {

using testing::gb;
using testing::gb2312_by_sequence;

std::vector<std::string> decoded_lines(const std::string& file) {
  std::vector<std::string> lines;
  std::istringstream in(file);
  for (std::string line; std::getline(in, line);) {
    // Decodes each line in place through the string's own buffer; getline has already removed the
    // newline.
    sentence::decodeline(line.data());
    lines.push_back(line);
  }
  return lines;
}

int row_of(std::string_view text) {
  for (int n = 0; n < sentence::kSyllableTextCount; ++n) {
    if (text == sentence::kSyllableTexts[n]) return n;
  }
  // An unknown row text fails the test but still returns row 0, so the caller's indexing stays in
  // range.
  ADD_FAILURE() << "no row " << text;
  return 0;
}

TEST(PydanTest, LinesFollowTheSyllableNumbersWithTheSpareRowLast) {
  CharacterWeights weights;
  weights.add("zu", gb("组"), 10);
  weights.add("ai", gb("爱"), 10);
  const std::string file = write_pydan(build_dan_rows(weights));
  ASSERT_EQ(file.back(), '\n');
  const std::vector<std::string> lines = decoded_lines(file);
  ASSERT_EQ(lines.size(), 434u);
  for (int n = 0; n < sentence::kSyllableTextCount; ++n) {
    EXPECT_TRUE(lines[n].starts_with(sentence::kSyllableTexts[n])) << n << ": " << lines[n];
  }
  EXPECT_EQ(lines[1], "ai" + gbk_bytes({gb("爱")}));
  EXPECT_EQ(lines[432], "zu" + gbk_bytes({gb("组")}));
  EXPECT_EQ(lines[433], "zz");
  EXPECT_EQ(file.find('\r'), std::string::npos);
}

TEST(PydanTest, RowsAreOrderedByWeightAndFilledFromTheirSourceSpelling) {
  CharacterWeights weights;
  weights.add("shi", gb("十"), 50);
  weights.add("shi", gb("是"), 900);
  weights.add("shi", gb("时"), 300);
  // Only the larger weight of a character within one row counts, so 时 (300) falls between 是 (900)
  // and 十 (50).
  weights.add("shi", gb("时"), 100);  // a second reading keeps the larger weight
  weights.add("lve", gb("略"), 20);
  weights.add("nve", gb("虐"), 20);
  weights.add("lv", gb("绿"), 20);
  weights.add("a", gb("啊"), 20);
  weights.add("o", gb("哦"), 20);
  const DanRows rows = build_dan_rows(weights);
  EXPECT_EQ(rows.characters[row_of("shi")], (std::vector<GbkChar>{gb("是"), gb("时"), gb("十")}));
  EXPECT_EQ(rows.characters[row_of("lve")], std::vector<GbkChar>{gb("略")});
  // Rows are filled from the spelling the weights use: lve fills both lve and lue, and aP and oR
  // take the characters of a and o.
  EXPECT_EQ(rows.characters[row_of("lue")], std::vector<GbkChar>{gb("略")});
  EXPECT_EQ(rows.characters[row_of("nve")], std::vector<GbkChar>{gb("虐")});
  EXPECT_EQ(rows.characters[row_of("lv")], std::vector<GbkChar>{gb("绿")});
  EXPECT_EQ(rows.characters[row_of("aP")], std::vector<GbkChar>{gb("啊")});
  EXPECT_EQ(rows.characters[row_of("oR")], std::vector<GbkChar>{gb("哦")});
  // Rows whose source spelling has no weights here stay empty.
  for (const char* marked : {"uC", "vO", "www", "eQ"}) {
    EXPECT_TRUE(rows.characters[row_of(marked)].empty()) << marked;
  }
  // The digit row holds only the placeholder, which is written as the bytes of 零.
  EXPECT_EQ(rows.characters[row_of("iA")], std::vector<GbkChar>{kDigitPlaceholder});
  const std::vector<std::string> lines = decoded_lines(write_pydan(rows));
  EXPECT_EQ(lines[row_of("iA")], "iA" + gbk_bytes({gb("零")}));
  EXPECT_EQ(lines[row_of("aP")], "aP" + gbk_bytes({gb("啊")}));
}

TEST(PydanTest, EqualWeightsKeepGb2312Order) {
  CharacterWeights weights;
  // Weight 5 comes first, and the two weight-0 characters keep GB2312 order, sequence 7 before
  // 4000.
  weights.add("ba", gb2312_by_sequence(4000), 0);
  weights.add("ba", gb2312_by_sequence(7), 0);
  weights.add("ba", gb2312_by_sequence(20), 5);
  EXPECT_EQ(weights.ordered("ba"),
            (std::vector<GbkChar>{gb2312_by_sequence(20), gb2312_by_sequence(7), gb2312_by_sequence(4000)}));
}

TEST(PydanTest, ALongRowIsCutSoNoLineExceedsTheReadersLimit) {
  CharacterWeights weights;
  // Weight falls as the sequence rises, so the cut row keeps sequences 1 through 122, which is
  // kDanRowMax characters.
  for (int i = 1; i <= 200; ++i) weights.add("zhuang", gb2312_by_sequence(i), 1000 - i);
  const DanRows rows = build_dan_rows(weights);
  const std::vector<GbkChar>& row = rows.characters[row_of("zhuang")];
  ASSERT_EQ(row.size(), static_cast<std::size_t>(sentence::kDanRowMax));
  EXPECT_EQ(row.front(), gb2312_by_sequence(1));
  EXPECT_EQ(row.back(), gb2312_by_sequence(122));

  // Even a row handed over uncut is written within both limits.
  DanRows uncut = rows;
  // Appending 200 characters past the cut tests write_pydan's own limit on a row it is handed.
  for (int i = 1; i <= 200; ++i) uncut.characters[row_of("zhuang")].push_back(gb2312_by_sequence(300 + i));
  std::istringstream in(write_pydan(uncut));
  std::size_t longest = 0;
  for (std::string line; std::getline(in, line);) longest = std::max(longest, line.size());
  // Each character takes two bytes, so the longest line is the six-byte syllable plus 2 *
  // kDanRowMax bytes, and with its newline it still fits within kDanLineMax.
  EXPECT_EQ(longest, std::strlen("zhuang") + 2u * sentence::kDanRowMax);
  EXPECT_LE(longest + 1, static_cast<std::size_t>(sentence::kDanLineMax));
}

TEST(PydanTest, LinesAreStoredScrambledAndDecodeBack) {
  CharacterWeights weights;
  weights.add("zhong", gb("中"), 10);
  const std::string file = write_pydan(build_dan_rows(weights));
  const std::string stored = file.substr(0, file.find('\n'));
  // The first line is row aP, scrambled but still two bytes long.
  ASSERT_EQ(stored.size(), std::strlen("aP"));
  EXPECT_NE(stored, "aP");  // the syllable text is not stored in the clear
  std::string line = stored;
  sentence::decodeline(line.data());
  EXPECT_EQ(line, "aP");

  std::istringstream in(file);
  std::string zhong;
  for (int n = 0; n <= row_of("zhong"); ++n) std::getline(in, zhong);
  const std::string characters = gbk_bytes({gb("中")});
  // Only the syllable text changes; the characters' GBK bytes are stored as they are.
  ASSERT_TRUE(zhong.ends_with(characters));  // GBK bytes pass the substitution unchanged
  EXPECT_NE(zhong.substr(0, 5), "zhong");
  sentence::decodeline(zhong.data());
  EXPECT_EQ(zhong, "zhong" + characters);
}

TEST(PydanTest, SourceSpellingOfRows) {
  const struct {
    const char* row;
    const char* plain;
    const char* source;
  } cases[] = {
      {"aP", "a", "a"}, {"eQ", "e", "e"},    {"oR", "o", "o"},   {"iA", "", ""},       {"vJ", "", ""},
      {"lue", "lue", "lve"}, {"nue", "nue", "nve"}, {"lve", "lve", "lve"}, {"lv", "lv", "lv"}, {"ai", "ai", "ai"},
  };
  for (const auto& c : cases) {
    // plain_syllable drops the row's mark letter (aP becomes a), and source_syllable maps lue and
    // nue to the lve and nve spellings the weights use. The marked rows iA and vJ have neither.
    EXPECT_EQ(plain_syllable(c.row), c.plain) << c.row;
    EXPECT_EQ(source_syllable(c.row), c.source) << c.row;
  }
}

}  // namespace
}  // namespace tavgen
