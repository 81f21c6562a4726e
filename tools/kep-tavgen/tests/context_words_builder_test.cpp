/*
 * Exercises build_context_words, which turns gap evidence (candidates seen after numbers, between
 * numbers, before numbers and after letters) into library words placed by their row positions. It
 * also counts in a report how many words each kind gave and how many could not be placed. Each
 * test fills a GapEvidence, builds it against the fixture's dan rows, then looks words up by left
 * class, right class and syllables. In these expectations, words after numbers take left class 'a'
 * and words after letters take left class 'b'. One-syllable words land in `one` and two-syllable
 * words in `two`; two-syllable words also give `abbreviated` entries keyed by their initials.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tavgen_fixture.h"
#include "tools/datasources/readers/utf8.h"
#include "tools/kep-tavgen/context_words_builder.h"
#include "tools/kep-tavgen/dan_rows.h"

namespace tavgen {
namespace {

using testing::gb;
using testing::gbs;

// The fields follow GapCandidate's order: characters, syllables, contexts (the numbers or letters
// the word was seen with), weight, and whether it is a unit.
GapCandidate candidate(const char* characters, std::vector<std::string> syllables, std::set<std::string> contexts,
                       std::uint64_t weight, bool unit = false) {
  return {datasources::characters_of(characters).value(), std::move(syllables), std::move(contexts), weight, unit};
}

// Keys by the characters, then each syllable after a tab, so one character under two readings (个
// as ge and as gao) makes two candidates, while adding the same pair again replaces the first.
void add(GapCandidates* into, GapCandidate c) {
  std::string key;
  for (const std::string& character : c.characters) key += character;
  for (const std::string& syllable : c.syllables) key += '\t' + syllable;
  (*into)[key] = std::move(c);
}

class ContextWordsBuilderTest : public ::testing::Test {
 protected:
  ContextWordsBuilderTest() {
    // The expected positions below match the order inside each string: 个 is position 1 of ge, 班 of
    // ban, 米 of mi and 公 of gong, while 里 is position 0 of li and 或 position 0 of huo.
    weights_ = testing::weights_of_rows({{"ge", "革个"}, {"dao", "道到刀"}, {"ban", "般班"}, {"mi", "密米"},
                                         {"gu", "古股"}, {"gong", "工公"}, {"li", "里理"}, {"gao", "高"},
                                         {"di", "地第"}, {"tong", "同统"}, {"yue", "月约"}, {"huo", "或活"}});
    rows_ = build_dan_rows(weights_);
  }

  ContextLibraryWords build(const GapEvidence& evidence) {
    // report_ receives the counts that the tests check after the build.
    return build_context_words(evidence, RowPositions(rows_, weights_), &report_);
  }

  // The word for `syllables` between the classes, as its row positions; empty for none.
  static std::vector<int> positions(const std::vector<GapWord>& words, char left, char right,
                                    const std::vector<std::string>& syllables) {
    // Returns the first match; an empty vector stands for no such word, which GapCase uses as
    // well.
    for (const GapWord& word : words) {
      if (word.left == left && word.right == right && word.syllables == syllables) return word.positions;
    }
    return {};
  }

  struct GapCase {
    char left;
    char right;
    std::vector<std::string> syllables;
    std::vector<int> positions;  // empty: no word
  };

  template <std::size_t N>
  static void expect_cases(const ContextLibraryWords& words, const GapCase (&cases)[N]) {
    for (const GapCase& c : cases) {
      // Picks the library by syllable count, so cases of two syllables are checked only against
      // `two`; syllables must not be empty because the failure message reads syllables[0].
      const std::vector<GapWord>& library = c.syllables.size() == 1 ? words.one : words.two;
      EXPECT_EQ(positions(library, c.left, c.right, c.syllables), c.positions)
          << c.left << c.right << " " << c.syllables[0];
    }
  }

  CharacterWeights weights_;
  DanRows rows_;
  ContextWordsReport report_;
};

// After numbers, the candidate seen with the most distinct numbers wins, a tie goes to the heavier
// one, a candidate with one number is dropped, and a unit beats plain candidates. So 个 (two
// numbers, 10) beats 革 (two, 5), 班 beats the far heavier 般, and 米 beats 密. 个 read gao is not in
// the gao row and counts as not placed.
TEST_F(ContextWordsBuilderTest, EachSyllableGetsTheWordSeenAfterTheMostNumbers) {
  GapEvidence evidence;
  add(&evidence.after_numbers, candidate("个", {"ge"}, {"三", "两"}, 10));
  add(&evidence.after_numbers, candidate("革", {"ge"}, {"一", "五"}, 5));          // as many, lighter
  add(&evidence.after_numbers, candidate("般", {"ban"}, {"一"}, 90000));            // one number only
  add(&evidence.after_numbers, candidate("班", {"ban"}, {"一", "二", "三"}, 30));
  add(&evidence.after_numbers, candidate("米", {"mi"}, {}, 0, true));               // a unit
  add(&evidence.after_numbers, candidate("密", {"mi"}, {"一", "二"}, 900));         // beaten by the unit
  add(&evidence.after_numbers, candidate("公里", {"gong", "li"}, {"三", "五"}, 40));
  add(&evidence.after_numbers, candidate("工理", {"gong", "li"}, {"三"}, 400));     // one number only
  add(&evidence.after_numbers, candidate("个", {"gao"}, {"三", "五"}, 40));         // not in the gao row
  // Between numbers the context is the pair of numerals joined by '-'; one pair is enough here,
  // and 到 beats 刀 by weight.
  add(&evidence.between_numbers, candidate("到", {"dao"}, {"一-两"}, 3));
  add(&evidence.between_numbers, candidate("刀", {"dao"}, {"千-万"}, 2));         // as many, lighter
  add(&evidence.after_letters, candidate("股", {"gu"}, {"a", "h"}, 0));
  const ContextLibraryWords words = build(evidence);

  // Four syllables get words after numbers (ge, ban, mi, gong li), and 个 under gao is the one not
  // placed.
  EXPECT_EQ(report_.after_numbers, 4u);
  EXPECT_EQ(report_.between_numbers, 1u);
  EXPECT_EQ(report_.after_letters, 1u);
  EXPECT_EQ(report_.not_placed, 1u);
  const GapCase cases[] = {
      {'a', 'd', {"ge"}, {1}},        {'a', 'b', {"ge"}, {1}},        {'a', 'w', {"ge"}, {1}},
      {'a', 'a', {"ge"}, {}},         {'b', 'd', {"ge"}, {}},         {'a', 'd', {"ban"}, {1}},
      {'a', 'e', {"mi"}, {1}},        {'a', 'd', {"gong", "li"}, {1, 0}},
      {'a', 'a', {"dao"}, {1}},       {'a', 'd', {"dao"}, {}},        {'b', 'd', {"gu"}, {1}},
      {'b', 'a', {"gu"}, {1}},        {'b', 'b', {"gu"}, {}},         {'a', 'x', {"ge"}, {}},
      {'a', 'z', {"ge"}, {}},
  };
  expect_cases(words, cases);
  // Three words after numbers, each before the 22 right classes b..w, make 66; 到 stands only with
  // a on both sides, adding 1; and 股 after letters stands before a and c..w, 22 more, for 89 in
  // all.
  EXPECT_EQ(words.one.size(), 3u * 22 + 1 + 22);  // 个 班 米 before b..w, 到, 股 before a, c..w
  EXPECT_EQ(words.two.size(), 22u);
}

// Before numbers the weight decides even against more numbers: 第 (500) beats 地 (50) despite 地's
// four numbers, 或 beats 活, and 统 with one number is dropped. Each winner stands before right class
// 'a' after left class z or c..w, which is 22 classes; a, b and x give nothing.
TEST_F(ContextWordsBuilderTest, WordsBeforeNumbersStandAfterTheStartOrAMarkAndGoByWeight) {
  GapEvidence evidence;
  add(&evidence.before_numbers, candidate("第", {"di"}, {"一", "三"}, 500));
  add(&evidence.before_numbers, candidate("地", {"di"}, {"一", "三", "五", "千"}, 50));  // more numbers, lighter
  add(&evidence.before_numbers, candidate("或", {"huo"}, {"一", "三"}, 1300));
  add(&evidence.before_numbers, candidate("活", {"huo"}, {"一", "五", "几"}, 680));
  add(&evidence.before_numbers, candidate("统", {"tong"}, {"一"}, 9000));                // one number only
  add(&evidence.before_numbers, candidate("约", {"yue"}, {"三", "十"}, 7));
  const ContextLibraryWords words = build(evidence);

  EXPECT_EQ(report_.before_numbers, 3u);
  const GapCase cases[] = {
      {'z', 'a', {"di"}, {1}},  {'d', 'a', {"di"}, {1}},  {'i', 'a', {"yue"}, {1}}, {'w', 'a', {"huo"}, {0}},
      {'c', 'a', {"huo"}, {0}}, {'z', 'a', {"tong"}, {}}, {'a', 'a', {"di"}, {}},   {'b', 'a', {"di"}, {}},
      {'z', 'd', {"di"}, {}},   {'x', 'a', {"di"}, {}},
  };
  expect_cases(words, cases);
  EXPECT_EQ(words.one.size(), 3u * 22);  // 第 或 约 after the start and the 21 mark classes
  EXPECT_TRUE(words.two.empty());
}

// For two abbreviated syllables the candidate seen with more numbers wins even when lighter: 古里
// (three numbers, weight 4) beats 公里 (two, 40) for the initials gl, and the one-syllable 个 gives
// no abbreviated word.
TEST_F(ContextWordsBuilderTest, TwoAbbreviatedSyllablesGetTheBestWordOfTheirInitials) {
  GapEvidence evidence;
  add(&evidence.after_numbers, candidate("公里", {"gong", "li"}, {"三", "五"}, 40));
  add(&evidence.after_numbers, candidate("古里", {"gu", "li"}, {"三", "五", "六"}, 4));
  add(&evidence.after_numbers, candidate("个", {"ge"}, {"三", "两"}, 10));
  const ContextLibraryWords words = build(evidence);
  ASSERT_EQ(words.abbreviated.size(), 22u);
  for (const AbbreviatedGapWord& word : words.abbreviated) {
    EXPECT_EQ(word.left, 'a');
    EXPECT_EQ(word.initials, "gl");
    EXPECT_EQ(word.characters, gbs("古里"));
  }
  EXPECT_NE(std::find_if(words.abbreviated.begin(), words.abbreviated.end(),
                         [](const AbbreviatedGapWord& w) { return w.right == 'd'; }),
            words.abbreviated.end());
}

}  // namespace
}  // namespace tavgen
